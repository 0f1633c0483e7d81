/*
 * Reads an ASCII DXF stream into a fresh Drawing and hands it to the caller only when the whole
 * read succeeds. ReadDxf accepts only regular files, ReadDxfStream refuses binary DXF, and a
 * Reader then walks the sections: Run takes each SECTION, and ReadSection routes LAYER and LTYPE
 * entries, BLOCK definitions and entities to their readers. ReadEntity parses a record into pieces
 * and resolves its layer, colour, linetype and lineweight. It then either stores the pieces in a
 * block for later expansion or adds them to the drawing. Layers, linetypes and line styles are
 * shared through name- or key-indexed maps. Every stored entity is charged against one byte
 * budget, and the first error ends the read.
 */
#include "standin/dxf/dxfreader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "standin/drawing/palette.h"
#include "standin/dxf/dxfblocks.h"
#include "standin/dxf/dxfentities.h"
#include "standin/dxf/dxfgroups.h"

namespace rasqethost {
namespace {

// The host tells extensions an entity's layer in 16 bits.
constexpr size_t kMaxLayers = 32767;
// Colour number used for a new layer, for a layer colour of 0, for numbers PaletteFor cannot
// index, and for a BYBLOCK owner colour at the top level.
constexpr int kDefaultAci = 7;
// Entities tell their line style in 16 bits.
constexpr size_t kMaxLineStyles = 65536;

// Holds all state of one read; it has no reset, so each stream needs a new Reader.
class Reader {
 public:
  // Members are initialised in declaration order, so layerIndex, layerAci and layerPen exist
  // before blocks calls LayerIndex("0"). The lambdas capture this and read the tables only later,
  // when blocks uses them.
  Reader(std::istream& in, const std::string& name, const DxfLimits& readLimits, Drawing& target,
         DxfResult& outcome)
      : errors(name),
        groups(in, errors),
        limits(readLimits),
        drawing(target),
        result(outcome),
        blocks(
            LayerIndex("0"), [this](int layer) { return layerAci[static_cast<size_t>(layer)]; },
            [this](int aci) { return PaletteFor(aci); },
            [this](const LinePen& pen, int layer, const LinePen& byBlock) {
              return Resolved(pen, layer, byBlock);
            },
            [this](const LinePen& pen) { return StyleIndex(pen); }) {
    // CONTINUOUS is linetype 0, whose element list (pushed next) is empty; StyleIndex turns an
    // empty pattern into a continuous line.
    linetypeIndex[NameKey("CONTINUOUS")] = 0;
    linetypes.emplace_back();
    // Colour numbers are mapped to palette entries once here, and PaletteFor then indexes this
    // table.
    for (int aci = 0; aci < 256; ++aci) palette[static_cast<size_t>(aci)] = PaletteIndexForAci(aci);
  }

  bool Run() {
    DxfGroup g;
    bool any = false;
    // Next fails both at end of input and on a malformed group; the Failed check below tells the
    // two apart. A file that simply ends after complete sections, without EOF, is accepted.
    while (groups.Next(g)) {
      any = true;
      if (g.code != 0) {
        return errors.Fail(g.line, "expected a 0 group, found code " + std::to_string(g.code));
      }
      if (g.value == "EOF") break;
      if (g.value != "SECTION") return errors.Fail(g.line, "expected SECTION, found " + g.value);
      DxfGroup name;
      if (!groups.Next(name) || name.code != 2) {
        return errors.Fail(g.line, "section without a name");
      }
      bool ended = false;
      if (!ReadSection(name.value, ended)) return false;
      if (!ended) return errors.Fail(g.line, "section " + name.value + " has no ENDSEC");
    }
    if (errors.Failed()) return false;
    // Only reached when no group at all was read.
    if (!any) return errors.Fail(1, "the file is empty");
    return true;
  }

  std::string Error() const { return errors.Message(); }

 private:
  // Finds or creates a layer by its case-insensitive key; the first spelling seen becomes the
  // layer's name. layerAci and layerPen grow in step so every layer index is valid in them. The
  // kMaxLayers limit is left to the callers.
  int LayerIndex(const std::string& name) {
    std::string key = NameKey(name);
    auto found = layerIndex.find(key);
    if (found != layerIndex.end()) return found->second;
    drawing.layers.push_back(Layer{name, false});
    int index = static_cast<int>(drawing.layers.size() - 1);
    layerIndex[key] = index;
    layerAci.resize(drawing.layers.size(), kDefaultAci);
    layerPen.resize(drawing.layers.size(), LinePen{0, 1, kLineweightDefault, false});
    return index;
  }

  // A linetype's number; one the LTYPE table does not define is drawn continuous.
  int LinetypeNumber(const std::string& name) const {
    auto found = linetypeIndex.find(NameKey(name));
    return found == linetypeIndex.end() ? 0 : found->second;
  }

  // The pen an entity asks for in group 6 (linetype), 48 (its scale) and 370 (lineweight).
  bool PenOf(const RecordFields& f, LinePen& pen) {
    // The pen starts from LinePen's defaults, so absent groups keep them; only a malformed 48 or
    // 370 value fails.
    pen = LinePen();
    if (!f.Get(48, pen.scale) || !f.Get(370, pen.lineweight)) return false;
    if (const std::string* name = f.Text(6)) {
      const std::string key = NameKey(*name);
      // BYLAYER and BYBLOCK match in any case; a name the LTYPE table never defined gives 0,
      // continuous.
      pen.linetype = key == NameKey("BYLAYER")   ? kByLayer
                     : key == NameKey("BYBLOCK") ? kByBlock
                                                 : LinetypeNumber(*name);
    }
    return true;
  }

  // Only linetype and lineweight are inherited; scale and restartAtCorners pass through as the
  // entity gave them. layer must be an index LayerIndex has handed out.
  LinePen Resolved(const LinePen& pen, int layer, const LinePen& byBlock) const {
    const LinePen& ofLayer = layerPen[static_cast<size_t>(layer)];
    LinePen out = pen;
    if (pen.linetype == kByLayer) out.linetype = ofLayer.linetype;
    if (pen.linetype == kByBlock) out.linetype = byBlock.linetype;
    if (pen.lineweight == kByLayer) out.lineweight = ofLayer.lineweight;
    if (pen.lineweight == kByBlock) out.lineweight = byBlock.lineweight;
    return out;
  }

  // The drawing's line style for a resolved pen, added when new; -1 when there is no room.
  int StyleIndex(const LinePen& pen) {
    // A linetype number not above 0 (continuous or not resolved) takes the continuous entry.
    const std::vector<double>& elements =
        pen.linetype > 0 ? linetypes[static_cast<size_t>(pen.linetype)] : linetypes[0];
    // The element lengths scale by $LTSCALE times the entity's own scale, the latter ignored when
    // not finite and positive. For example, $LTSCALE 2 with group 48 of 0.5 leaves the elements as
    // the table gives them.
    double scale = linetypeScale * (std::isfinite(pen.scale) && pen.scale > 0 ? pen.scale : 1);
    LineStyle style;
    for (double element : elements) style.pattern.push_back(element * scale);
    double period = 0;
    for (double element : style.pattern) period += std::fabs(element);
    // A pattern whose absolute lengths sum to zero or overflow would never advance along a line,
    // so it is drawn continuous instead.
    if (!(period > 0 && std::isfinite(period))) style.pattern.clear();
    style.restartAtCorners = pen.restartAtCorners && !style.pattern.empty();
    // A negative lineweight (one of the special codes left unresolved) takes $LWDEFAULT, itself
    // clamped to 0 when negative.
    style.lineweight = pen.lineweight >= 0 ? pen.lineweight : defaultLineweight;
    if (style.lineweight < 0) style.lineweight = 0;
    // For a continuous pattern, linetype and scale are left out of the key, so every continuous
    // pen of one lineweight and corner rule shares a style.
    auto key = std::make_tuple(style.pattern.empty() ? 0 : pen.linetype,
                               style.pattern.empty() ? 0.0 : scale, style.lineweight,
                               style.restartAtCorners);
    auto found = styleIndex.find(key);
    if (found != styleIndex.end()) return found->second;
    // Entities store the style index as uint16_t (see below), which bounds the list.
    if (drawing.lineStyles.size() >= kMaxLineStyles) return -1;
    int index = static_cast<int>(drawing.lineStyles.size());
    // A style equal to the drawing's first style reuses index 0, so the style list must already
    // hold one entry before reading.
    if (style == drawing.lineStyles.front()) index = 0;
    if (index > 0) drawing.lineStyles.push_back(std::move(style));
    styleIndex[key] = index;
    return index;
  }

  // A header variable's value: $LTSCALE (group 40) and $LWDEFAULT (group 370).
  bool HeaderValue(const std::string& variable, const DxfGroup& g) {
    // variable is the name of the last 9 group; only these two variables are used and all other
    // header values are passed over. A $LTSCALE that is not positive and finite becomes 1.
    if (variable == "$LTSCALE" && g.code == 40) {
      if (!errors.Double(g, linetypeScale)) return false;
      if (!(std::isfinite(linetypeScale) && linetypeScale > 0)) linetypeScale = 1;
    } else if (variable == "$LWDEFAULT" && g.code == 370) {
      if (!errors.Integer(g, defaultLineweight)) return false;
    }
    return true;
  }

  // A linetype's elements (group 49: a dash, a gap when negative, a dot when 0); the shape or
  // text an element may carry (group 74) is not drawn.
  bool ReadLinetype(const DxfRecord& record) {
    // An entry without a name is ignored. The 49 values are parsed before the name is looked at,
    // so a malformed one fails even for CONTINUOUS, whose empty pattern cannot be redefined.
    RecordFields f(record, errors);
    const std::string* name = f.Text(2);
    if (name == nullptr || name->empty()) return true;
    std::vector<double> elements;
    for (const DxfGroup& g : record.groups) {
      if (g.code != 49) continue;
      double value;
      if (!errors.Double(g, value)) return false;
      elements.push_back(value);
    }
    const std::string key = NameKey(*name);
    if (key == NameKey("CONTINUOUS")) return true;
    auto found = linetypeIndex.find(key);
    // A repeated name replaces the earlier elements but keeps its number, so entities read later
    // use the new pattern.
    if (found != linetypeIndex.end()) {
      linetypes[static_cast<size_t>(found->second)] = std::move(elements);
      return true;
    }
    linetypeIndex[key] = static_cast<int>(linetypes.size());
    linetypes.push_back(std::move(elements));
    return true;
  }

  int PaletteFor(int aci) const {
    // A nonzero TrueColourOf marks a number that TrueColour packed from group 420; its RGB is
    // matched to a palette entry. Any other number outside 1 to 255, including the BYLAYER and
    // BYBLOCK numbers, draws with kDefaultAci.
    if (uint32_t rgb = TrueColourOf(aci)) return PaletteIndexForRgb(rgb & 0xFFFFFF);
    return palette[static_cast<size_t>(aci >= 1 && aci <= 255 ? aci : kDefaultAci)];
  }

  // A true colour (group 420) stands for the record's colour index.
  bool TrueColour(const RecordFields& f, int& colour) {
    // Get leaves rgb alone when 420 is absent, so Has decides whether to replace the colour; only
    // the low 24 bits are kept. For example, 420 = 16711680 gives kTrueColourNumber | 0xFF0000.
    int rgb = 0;
    if (!f.Get(420, rgb)) return false;
    if (f.Has(420)) colour = kTrueColourNumber | (rgb & 0xFFFFFF);
    return true;
  }

  // Reads the section's records up to its ENDSEC (ended tells whether there was one).
  bool ReadSection(const std::string& name, bool& ended) {
    // Entities of the ENTITIES section belong to no block and go straight into the drawing.
    Block* noBlock = nullptr;
    DxfGroup g;
    std::string variable;
    while (groups.Next(g)) {
      if (g.code == 9) variable = g.value;
      // Every non-0 header group reaches HeaderValue, the 9 groups included; it ignores those
      // whose code does not fit the variable.
      if (name == "HEADER" && g.code != 0 && !HeaderValue(variable, g)) return false;
      if (g.code != 0) continue;  // a section's own groups, such as header variables
      if (g.value == "ENDSEC") {
        ended = true;
        return true;
      }
      // ReadRecord puts the next 0 group back, so this loop sees it next. currentRecord is a
      // member because ReadEntity and ReadBlock read it from there.
      if (!groups.ReadRecord(g, currentRecord)) return false;
      bool ok = true;
      if (name == "TABLES" && currentRecord.kind == "LAYER") {
        ok = ReadLayer(currentRecord);
      } else if (name == "TABLES" && currentRecord.kind == "LTYPE") {
        ok = ReadLinetype(currentRecord);
      } else if (name == "BLOCKS" && currentRecord.kind == "BLOCK") {
        ok = ReadBlock(currentRecord);
      } else if (name == "ENTITIES") {
        // Records of every other section or table kind are read and dropped.
        ok = ReadEntity(noBlock);
      }
      if (!ok) return false;
    }
    // At end of input without ENDSEC this returns true with ended still false, and Run then
    // reports the missing ENDSEC.
    return !errors.Failed();
  }

  bool ReadLayer(const DxfRecord& record) {
    RecordFields f(record, errors);
    const std::string* name = f.Text(2);
    int colour = kDefaultAci, flags = 0, lineweight = kLineweightDefault;
    // Values are checked before the name, so a malformed group fails even in an entry that is then
    // ignored.
    if (!f.Get(62, colour) || !f.Get(70, flags) || !f.Get(370, lineweight)) return false;
    if (name == nullptr || name->empty()) return true;
    if (std::abs(colour) > 255) return Colour(record, colour);
    // The layer limit applies only to a new name; redefining a known layer is always allowed.
    if (layerIndex.count(NameKey(*name)) == 0 && drawing.layers.size() >= kMaxLayers) {
      return errors.Fail(record.line, "more than " + std::to_string(kMaxLayers) + " layers");
    }
    int index = LayerIndex(*name);
    // A negative colour turns the layer off; flag 1 freezes it.
    drawing.layers[static_cast<size_t>(index)].hidden = colour < 0 || (flags & 1) != 0;
    // For example, colour -3 hides the layer and gives it colour 3; colour 0 gives kDefaultAci.
    layerAci[static_cast<size_t>(index)] = colour == 0 ? kDefaultAci : std::abs(colour);
    LinePen& pen = layerPen[static_cast<size_t>(index)];
    const std::string* linetype = f.Text(6);
    // LinetypeNumber does not treat BYLAYER specially, so a layer naming it draws continuous.
    pen.linetype = linetype == nullptr ? 0 : LinetypeNumber(*linetype);
    // Negative lineweight codes are stored as kLineweightDefault, which StyleIndex later resolves.
    pen.lineweight = lineweight >= 0 ? lineweight : kLineweightDefault;
    // A 420 group replaces the colour number just stored.
    return TrueColour(f, layerAci[static_cast<size_t>(index)]);
  }

  bool Colour(const DxfRecord& record, int colour) {
    return errors.Fail(record.line, record.kind + " has colour number " + std::to_string(colour) +
                                        ", not one of 0 to 256");
  }

  // BLOCK, its entities and ENDBLK.
  bool ReadBlock(const DxfRecord& record) {
    RecordFields f(record, errors);
    const std::string* name = f.Text(2);
    Point base;
    if (!f.PointAt(10, base, false)) return false;
    long line = record.line;
    // A BLOCK without a name is defined under the empty name.
    Block& block = blocks.Define(name == nullptr ? std::string() : *name);
    block.base = base;
    DxfGroup g;
    while (groups.Next(g)) {
      if (g.code != 0) continue;
      // An ENDSEC before ENDBLK ends the loop and fails below; that ENDSEC has been consumed, not
      // put back.
      if (g.value == "ENDSEC") break;
      if (!groups.ReadRecord(g, currentRecord)) return false;
      // ReadRecord has already consumed the ENDBLK's own groups.
      if (currentRecord.kind == "ENDBLK") return true;
      if (!ReadEntity(&block)) return false;
    }
    if (errors.Failed()) return false;
    return errors.Fail(line, "BLOCK without ENDBLK");
  }

  // The entity in currentRecord (with the records that belong to it), into the block or the
  // drawing.
  bool ReadEntity(Block* block) {
    // record aliases currentRecord, which no call in this method overwrites: ReadVertices reads
    // into vertices and a local record.
    const DxfRecord& record = currentRecord;
    RecordFields f(record, errors);
    int aci = kAciByLayer, space = 0, flags = 0;
    LinePen pen;
    if (!f.Get(62, aci) || !f.Get(67, space) || !f.Get(70, flags) || !PenOf(f, pen)) return false;
    if (aci < 0) aci = -aci;  // the sign only matters for layers
    // Colours above the BYLAYER number are refused before TrueColour, so the packed true-colour
    // number is never range-checked.
    if (aci > kAciByLayer) return Colour(record, aci);
    if (!TrueColour(f, aci)) return false;
    const std::string* layerName = f.Text(8);
    // Checked before LayerIndex, which would otherwise create the layer past the limit.
    if (layerName != nullptr && layerIndex.count(NameKey(*layerName)) == 0 &&
        drawing.layers.size() >= kMaxLayers) {
      return errors.Fail(record.line, "more than " + std::to_string(kMaxLayers) + " layers");
    }
    int layer = LayerIndex(layerName == nullptr || layerName->empty() ? "0" : *layerName);
    const std::string kind = record.kind;
    long line = record.line;
    if (space == 1) {
      // Paper space (sheet layouts) is not part of the drawing's model.
      ++result.skipped["paper space"];
      // A paper-space POLYLINE still has its vertices read up to SEQEND, so they do not stand as
      // records of their own.
      return kind != "POLYLINE" || ReadVertices(line);
    }

    // Attributes follow their reference up to its SEQEND.
    bool ownedAttribute = kind == "ATTRIB" && block == nullptr && attributeOwner.active;
    // Any other record, the reference's SEQEND included, ends the run of attributes that belong to
    // the last placed reference.
    if (kind != "ATTRIB") attributeOwner.active = false;
    bool isReference = kind == "INSERT" || kind == "DIMENSION";
    if (!IsSingleRecordKind(kind) && kind != "POLYLINE" && !isReference) {
      // Ends of attribute lists; attribute definitions are not drawn.
      if (kind != "SEQEND" && kind != "ATTDEF" && kind != "VERTEX") ++result.skipped[kind];
      return true;
    }
    // Attributes belong to the reference before them.
    if (block == nullptr && kind != "ATTRIB") ++result.drawn[kind];
    // Text and hatches are drawn with continuous lines; a polyline's pattern starts again at
    // its corners unless its flag 128 runs it on through the vertices.
    if (kind == "TEXT" || kind == "ATTRIB" || kind == "MTEXT" || kind == "HATCH") pen.linetype = 0;
    // For example, flags 1 (closed) restart the pattern at each vertex, while flags 129 run it on.
    pen.restartAtCorners = (kind == "LWPOLYLINE" || kind == "POLYLINE") && (flags & 128) == 0;
    pieces.clear();
    if (IsSingleRecordKind(kind)) {
      // Text in a block is parsed once here, so its unknown characters are counted once however
      // often the block is placed.
      if (!ParseEntity(record, errors, pieces, result.unknownCharacters)) return false;
    } else if (kind == "POLYLINE") {
      if (!ReadVertices(line) || !ParsePolyline(record, vertices, errors, pieces)) {
        return false;
      }
    } else if (isReference) {
      BlockReference reference;
      if (!ReadReference(record, reference)) return false;
      if (reference.block.empty()) return true;  // a dimension drawn by no block
      reference.layer = layer;
      reference.aci = aci;
      reference.pen = pen;
      // A reference inside a block is stored for expansion when its block is placed; a top-level
      // one is expanded at once and owns the ATTRIBs that follow.
      if (block != nullptr) return AddReference(*block, reference);
      attributeOwner = {true, reference};
      return Place(reference);
    }
    // A top-level ATTRIB with no active owner, or one inside a block, goes on as an ordinary
    // entity.
    if (ownedAttribute) return PlaceAttribute(layer, aci, line);
    // Block entities keep their unresolved pen in the block item; style 0 is a placeholder. At the
    // top level BYBLOCK resolves to kTopPen.
    const int style = block != nullptr ? 0 : StyleIndex(Resolved(pen, layer, kTopPen));
    if (style < 0) return errors.Fail(line, "the drawing has too many line styles");
    for (Entity& entity : pieces) {
      entity.layer = static_cast<int16_t>(layer);
      if (block != nullptr) {
        // Block contents are charged when defined, and their expanded copies are charged again by
        // Add.
        if (!Account(entity, line)) return false;
        // -1 marks an item that is an entity; AddReference stores the reference's index there
        // instead.
        block->items.push_back(Block::Item{std::move(entity), aci, -1, pen});
        continue;
      }
      entity.lineStyle = static_cast<uint16_t>(style);
      // A BYLAYER colour takes the layer's number, which may itself be a packed true colour.
      int resolved = aci == kAciByLayer ? layerAci[static_cast<size_t>(layer)] : aci;
      entity.colour = static_cast<uint8_t>(PaletteFor(resolved));
      entity.trueColour = TrueColourOf(resolved);
      if (!Add(std::move(entity), kind, line)) return false;
    }
    return true;
  }

  // An attribute of the reference in attributeOwner, in pieces: like the block's own
  // entities, on layer 0 it takes the reference's layer and BYBLOCK its colour, and a grid
  // (MINSERT) draws it in every cell.
  bool PlaceAttribute(int layer, int aci, long line) {
    const BlockReference& r = attributeOwner.reference;
    // An attribute that parsed to nothing adds nothing.
    if (pieces.empty()) return true;
    if (layer == LayerIndex("0")) layer = r.layer;
    // The owner's own colour: BYBLOCK has no block to inherit from at the top level, so it takes
    // kDefaultAci.
    int ownerAci = r.aci == kAciByBlock   ? kDefaultAci
                   : r.aci == kAciByLayer ? layerAci[static_cast<size_t>(r.layer)]
                                          : r.aci;
    int resolved = aci == kAciByBlock   ? ownerAci
                   : aci == kAciByLayer ? layerAci[static_cast<size_t>(layer)]
                                        : aci;
    Transform turn = Transform::Rotation(r.rotation).Then(r.ocs);
    // Counts of 0 draw one copy. For example, 3 columns and 2 rows with 44 = 5 and 45 = 10 give
    // offsets (0,0), (5,0), (10,0), (0,10), (5,10) and (10,10), each turned by the reference's
    // rotation and object system before it is added.
    for (int row = 0; row < std::max(r.rows, 1); ++row) {
      for (int column = 0; column < std::max(r.columns, 1); ++column) {
        Point offset = turn.Turn({column * r.columnSpacing, row * r.rowSpacing});
        for (const Entity& piece : pieces) {
          Entity entity = Transformed(piece, Transform::Translation(offset.x, offset.y));
          entity.layer = layer;
          entity.colour = static_cast<uint8_t>(PaletteFor(resolved));
          entity.trueColour = TrueColourOf(resolved);
          if (!Add(std::move(entity), "ATTRIB", line)) return false;
        }
      }
    }
    return true;
  }

  // The VERTEX records after a POLYLINE, up to its SEQEND.
  bool ReadVertices(long line) {
    vertices.clear();
    DxfGroup g;
    while (groups.Next(g)) {
      if (g.code != 0) continue;
      if (g.value == "SEQEND") {
        DxfRecord end;
        // The SEQEND's own groups are consumed so the section loop resumes at the next record.
        return groups.ReadRecord(g, end);
      }
      // Any record other than VERTEX or SEQEND ends the list and fails below.
      if (g.value != "VERTEX") break;
      vertices.emplace_back();
      if (!groups.ReadRecord(g, vertices.back())) return false;
    }
    if (errors.Failed()) return false;
    return errors.Fail(line, "POLYLINE without SEQEND");
  }

  bool ReadReference(const DxfRecord& record, BlockReference& r) {
    RecordFields f(record, errors);
    const std::string* name = f.Text(2);
    r.block = name == nullptr ? std::string() : *name;
    r.line = record.line;
    // A DIMENSION needs only its block name; no insertion point, scale, rotation or grid is read
    // for it.
    if (record.kind == "DIMENSION") return true;  // its block is drawn where it stands
    if (r.block.empty()) return errors.Fail(record.line, "INSERT without a block name");
    if (!f.PointAt(10, r.at, true) || !f.Get(41, r.scaleX) || !f.Get(42, r.scaleY) ||
        !f.Get(50, r.rotation) || !f.Get(70, r.columns) || !f.Get(71, r.rows) ||
        !f.Get(44, r.columnSpacing) || !f.Get(45, r.rowSpacing) ||
        !ObjectSystem(record, errors, 30, r.ocs))
      return false;
    // Zero counts pass here and are drawn as one copy.
    if (r.columns < 0 || r.rows < 0) return errors.Fail(record.line, "INSERT has a negative count");
    return true;
  }

  bool AddReference(Block& block, const BlockReference& reference) {
    // An empty placeholder entity; its index into block.references says which reference to expand
    // in its place when the block is placed.
    block.items.push_back(
        Block::Item{Entity(), kAciByLayer, static_cast<int>(block.references.size()), LinePen()});
    block.references.push_back(reference);
    return true;
  }

  // Expands a reference of the ENTITIES section into the drawing.
  bool Place(const BlockReference& reference) {
    // Remaining budget; the min keeps the unsigned subtraction from wrapping when bytes has
    // already passed the limit.
    const uint64_t room = limits.maxDrawingBytes - std::min(limits.maxDrawingBytes, bytes);
    uint64_t cost = 0;
    // The whole expansion is costed first, so an oversized reference fails before any of its
    // entities is added.
    if (!blocks.Cost(reference, errors, room, cost)) return false;
    if (cost > room) return TooLarge(reference.line);
    // Each expanded entity goes through Add, which checks it and charges it.
    return blocks.Expand(reference, errors, [&](Entity&& entity) {
      return Add(std::move(entity), "INSERT", reference.line);
    });
  }

  // The limit is shown in MiB; the default of 4 << 30 bytes reads as 4096 MB.
  bool TooLarge(long line) {
    return errors.Fail(line, "the drawing would take more than " +
                                 std::to_string(limits.maxDrawingBytes >> 20) +
                                 " MB with its block references expanded");
  }

  bool Account(Entity& entity, long line) {
    // Spare capacity is released first so that the charge follows the memory actually held.
    entity.points.shrink_to_fit();
    bytes += sizeof(Entity) + entity.points.HeapBytes();
    return bytes <= limits.maxDrawingBytes || TooLarge(line);
  }

  bool Add(Entity&& entity, const std::string& kind, long line) {
    // An entity that EntityProblem reports is refused with the record's kind and line.
    std::string problem = EntityProblem(entity);
    if (!problem.empty()) return errors.Fail(line, kind + " " + problem);
    if (!Account(entity, line)) return false;
    drawing.entities.push_back(std::move(entity));
    return true;
  }

  // Declared before groups, which is constructed with a reference to it.
  DxfErrors errors;
  DxfGroupReader groups;
  const DxfLimits& limits;
  Drawing& drawing;
  DxfResult& result;
  std::unordered_map<std::string, int> layerIndex;  // by NameKey
  std::vector<int> layerAci;
  std::vector<LinePen> layerPen;                       // each layer's linetype and lineweight
  std::unordered_map<std::string, int> linetypeIndex;  // by NameKey
  std::vector<std::vector<double>> linetypes;          // the first: continuous
  // Keyed by linetype, scaled length, lineweight and corner rule, as built in StyleIndex.
  std::map<std::tuple<int, double, int, bool>, int> styleIndex;
  double linetypeScale = 1;    // $LTSCALE
  int defaultLineweight = 25;  // $LWDEFAULT
  // What by block means outside any block.
  static constexpr LinePen kTopPen = {0, 1, kLineweightDefault, false};
  std::array<int, 256> palette{};
  BlockTable blocks;
  // Bytes charged so far for block contents and for the drawing's entities together.
  uint64_t bytes = 0;
  // The top-level reference whose ATTRIB records are still arriving, and its placement data.
  struct AttributeOwner {
    bool active = false;
    BlockReference reference;
  } attributeOwner;
  DxfRecord currentRecord;
  std::vector<DxfRecord> vertices;
  std::vector<Entity> pieces;
};

// Compares the first bytes with the binary sentinel, then clears the flags a short read sets and
// rewinds, so the text reader starts at the first byte; the stream must be seekable.
bool IsBinary(std::istream& in) {
  static const char kSentinel[] = "AutoCAD Binary DXF";
  char start[sizeof kSentinel - 1] = {};
  in.read(start, sizeof start);
  bool binary = in.gcount() == sizeof start && std::memcmp(start, kSentinel, sizeof start) == 0;
  in.clear();
  in.seekg(0);
  return binary;
}

}  // namespace

DxfResult ReadDxfStream(std::istream& in, const std::string& name, Drawing& drawing,
                        const DxfLimits& limits) {
  DxfResult result;
  if (IsBinary(in)) {
    result.error = name + ": binary DXF is not supported; save the drawing as ASCII DXF";
    return result;
  }
  // Reading into a separate drawing leaves the caller's untouched on failure; only its background
  // is carried over.
  Drawing read;
  read.background = drawing.background;
  Reader reader(in, name, limits, read, result);
  if (!reader.Run()) {
    result.error = reader.Error();
    // On failure no counts are reported, only the error.
    result.skipped.clear();
    result.drawn.clear();
    result.unknownCharacters = 0;
    return result;
  }
  // A stream failure ends the group reader as end of input would, so it is checked here after an
  // apparently complete read.
  if (in.bad()) {
    result.error = "cannot read drawing " + name + ": read error";
    return result;
  }
  drawing = std::move(read);
  result.ok = true;
  return result;
}

DxfResult ParseDxf(const std::string& text, const std::string& name, Drawing& drawing,
                   const DxfLimits& limits) {
  std::istringstream in(text);
  return ReadDxfStream(in, name, drawing, limits);
}

DxfResult ReadDxf(const std::string& path, Drawing& drawing, const DxfLimits& limits) {
  std::error_code ignored;
  // Errors from the filesystem queries are ignored, so a path that cannot be examined falls
  // through to the open, which reports errno.
  if (std::filesystem::is_directory(path, ignored)) {
    DxfResult result;
    result.error = "cannot read drawing " + path + ": it is a directory";
    return result;
  }
  // A device or a pipe may never end (/dev/zero): a drawing is a file.
  const auto status = std::filesystem::status(path, ignored);
  // A path that does not exist passes this test and fails at the open with the system's message.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    DxfResult result;
    result.error = "cannot read drawing " + path + ": it is not a regular file";
    return result;
  }
  // Binary mode passes the bytes to the group reader unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    DxfResult result;
    result.error = "cannot read drawing " + path + ": " + std::strerror(errno);
    return result;
  }
  return ReadDxfStream(in, path, drawing, limits);
}

}  // namespace rasqethost

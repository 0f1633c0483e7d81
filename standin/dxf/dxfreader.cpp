#include "standin/dxf/dxfreader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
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
constexpr int kDefaultAci = 7;

class Reader {
 public:
  Reader(std::istream& in, const std::string& name, const DxfLimits& readLimits, Drawing& target,
         DxfResult& outcome)
      : errors(name),
        groups(in, errors),
        limits(readLimits),
        drawing(target),
        result(outcome),
        blocks(
            LayerIndex("0"), [this](int layer) { return layerAci[static_cast<size_t>(layer)]; },
            [this](int aci) { return PaletteFor(aci); }) {
    for (int aci = 0; aci < 256; ++aci) palette[static_cast<size_t>(aci)] = PaletteIndexForAci(aci);
  }

  bool Run() {
    DxfGroup g;
    bool any = false;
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
    if (!any) return errors.Fail(1, "the file is empty");
    return true;
  }

  std::string Error() const { return errors.Message(); }

 private:
  int LayerIndex(const std::string& name) {
    std::string key = NameKey(name);
    auto found = layerIndex.find(key);
    if (found != layerIndex.end()) return found->second;
    drawing.layers.push_back(Layer{name, false});
    int index = static_cast<int>(drawing.layers.size() - 1);
    layerIndex[key] = index;
    layerAci.resize(drawing.layers.size(), kDefaultAci);
    return index;
  }

  int PaletteFor(int aci) const {
    if (uint32_t rgb = TrueColourOf(aci)) return PaletteIndexForRgb(rgb & 0xFFFFFF);
    return palette[static_cast<size_t>(aci >= 1 && aci <= 255 ? aci : kDefaultAci)];
  }

  // A true colour (group 420) stands for the record's colour index.
  bool TrueColour(const RecordFields& f, int& colour) {
    int rgb = 0;
    if (!f.Get(420, rgb)) return false;
    if (f.Has(420)) colour = kTrueColourNumber | (rgb & 0xFFFFFF);
    return true;
  }

  // Reads the section's records up to its ENDSEC (ended tells whether there was one).
  bool ReadSection(const std::string& name, bool& ended) {
    Block* noBlock = nullptr;
    DxfGroup g;
    while (groups.Next(g)) {
      if (g.code != 0) continue;  // a section's own groups, such as header variables
      if (g.value == "ENDSEC") {
        ended = true;
        return true;
      }
      if (!groups.ReadRecord(g, currentRecord)) return false;
      bool ok = true;
      if (name == "TABLES" && currentRecord.kind == "LAYER") {
        ok = ReadLayer(currentRecord);
      } else if (name == "BLOCKS" && currentRecord.kind == "BLOCK") {
        ok = ReadBlock(currentRecord);
      } else if (name == "ENTITIES") {
        ok = ReadEntity(noBlock);
      }
      if (!ok) return false;
    }
    return !errors.Failed();
  }

  bool ReadLayer(const DxfRecord& record) {
    RecordFields f(record, errors);
    const std::string* name = f.Text(2);
    int colour = kDefaultAci, flags = 0;
    if (!f.Get(62, colour) || !f.Get(70, flags)) return false;
    if (name == nullptr || name->empty()) return true;
    if (std::abs(colour) > 255) return Colour(record, colour);
    if (layerIndex.count(NameKey(*name)) == 0 && drawing.layers.size() >= kMaxLayers) {
      return errors.Fail(record.line, "more than " + std::to_string(kMaxLayers) + " layers");
    }
    int index = LayerIndex(*name);
    // A negative colour turns the layer off; flag 1 freezes it.
    drawing.layers[static_cast<size_t>(index)].hidden = colour < 0 || (flags & 1) != 0;
    layerAci[static_cast<size_t>(index)] = colour == 0 ? kDefaultAci : std::abs(colour);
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
    Block& block = blocks.Define(name == nullptr ? std::string() : *name);
    block.base = base;
    DxfGroup g;
    while (groups.Next(g)) {
      if (g.code != 0) continue;
      if (g.value == "ENDSEC") break;
      if (!groups.ReadRecord(g, currentRecord)) return false;
      if (currentRecord.kind == "ENDBLK") return true;
      if (!ReadEntity(&block)) return false;
    }
    if (errors.Failed()) return false;
    return errors.Fail(line, "BLOCK without ENDBLK");
  }

  // The entity in currentRecord (with the records that belong to it), into the block or the
  // drawing.
  bool ReadEntity(Block* block) {
    const DxfRecord& record = currentRecord;
    RecordFields f(record, errors);
    int aci = kAciByLayer, space = 0;
    if (!f.Get(62, aci) || !f.Get(67, space)) return false;
    if (aci < 0) aci = -aci;  // the sign only matters for layers
    if (aci > kAciByLayer) return Colour(record, aci);
    if (!TrueColour(f, aci)) return false;
    const std::string* layerName = f.Text(8);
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
      return kind != "POLYLINE" || ReadVertices(line);
    }

    // Attributes follow their reference up to its SEQEND.
    bool ownedAttribute = kind == "ATTRIB" && block == nullptr && attributeOwner.active;
    if (kind != "ATTRIB") attributeOwner.active = false;
    bool isReference = kind == "INSERT" || kind == "DIMENSION";
    if (!IsSingleRecordKind(kind) && kind != "POLYLINE" && !isReference) {
      // Ends of attribute lists; attribute definitions are not drawn.
      if (kind != "SEQEND" && kind != "ATTDEF" && kind != "VERTEX") ++result.skipped[kind];
      return true;
    }
    // Attributes belong to the reference before them.
    if (block == nullptr && kind != "ATTRIB") ++result.drawn[kind];
    pieces.clear();
    if (IsSingleRecordKind(kind)) {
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
      if (block != nullptr) return AddReference(*block, reference);
      attributeOwner = {true, reference};
      return Place(reference);
    }
    if (ownedAttribute) return PlaceAttribute(layer, aci, line);
    for (Entity& entity : pieces) {
      entity.layer = layer;
      if (block != nullptr) {
        if (!Account(entity, line)) return false;
        block->items.push_back(Block::Item{std::move(entity), aci, -1});
        continue;
      }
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
    if (pieces.empty()) return true;
    if (layer == LayerIndex("0")) layer = r.layer;
    int ownerAci = r.aci == kAciByBlock   ? kDefaultAci
                   : r.aci == kAciByLayer ? layerAci[static_cast<size_t>(r.layer)]
                                          : r.aci;
    int resolved = aci == kAciByBlock   ? ownerAci
                   : aci == kAciByLayer ? layerAci[static_cast<size_t>(layer)]
                                        : aci;
    Transform turn = Transform::Rotation(r.rotation).Then(r.ocs);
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
        return groups.ReadRecord(g, end);
      }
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
    if (record.kind == "DIMENSION") return true;  // its block is drawn where it stands
    if (r.block.empty()) return errors.Fail(record.line, "INSERT without a block name");
    if (!f.PointAt(10, r.at, true) || !f.Get(41, r.scaleX) || !f.Get(42, r.scaleY) ||
        !f.Get(50, r.rotation) || !f.Get(70, r.columns) || !f.Get(71, r.rows) ||
        !f.Get(44, r.columnSpacing) || !f.Get(45, r.rowSpacing) ||
        !ObjectSystem(record, errors, 30, r.ocs))
      return false;
    if (r.columns < 0 || r.rows < 0) return errors.Fail(record.line, "INSERT has a negative count");
    return true;
  }

  bool AddReference(Block& block, const BlockReference& reference) {
    block.items.push_back(
        Block::Item{Entity(), kAciByLayer, static_cast<int>(block.references.size())});
    block.references.push_back(reference);
    return true;
  }

  // Expands a reference of the ENTITIES section into the drawing.
  bool Place(const BlockReference& reference) {
    const uint64_t room = limits.maxDrawingBytes - std::min(limits.maxDrawingBytes, bytes);
    uint64_t cost = 0;
    if (!blocks.Cost(reference, errors, room, cost)) return false;
    if (cost > room) return TooLarge(reference.line);
    return blocks.Expand(reference, errors, [&](Entity&& entity) {
      return Add(std::move(entity), "INSERT", reference.line);
    });
  }

  bool TooLarge(long line) {
    return errors.Fail(line, "the drawing would take more than " +
                                 std::to_string(limits.maxDrawingBytes >> 20) +
                                 " MB with its block references expanded");
  }

  bool Account(Entity& entity, long line) {
    entity.points.shrink_to_fit();
    bytes += sizeof(Entity) + entity.points.HeapBytes();
    return bytes <= limits.maxDrawingBytes || TooLarge(line);
  }

  bool Add(Entity&& entity, const std::string& kind, long line) {
    std::string problem = EntityProblem(entity);
    if (!problem.empty()) return errors.Fail(line, kind + " " + problem);
    if (!Account(entity, line)) return false;
    drawing.entities.push_back(std::move(entity));
    return true;
  }

  DxfErrors errors;
  DxfGroupReader groups;
  const DxfLimits& limits;
  Drawing& drawing;
  DxfResult& result;
  std::unordered_map<std::string, int> layerIndex;  // by NameKey
  std::vector<int> layerAci;
  std::array<int, 256> palette{};
  BlockTable blocks;
  uint64_t bytes = 0;
  struct AttributeOwner {
    bool active = false;
    BlockReference reference;
  } attributeOwner;
  DxfRecord currentRecord;
  std::vector<DxfRecord> vertices;
  std::vector<Entity> pieces;
};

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
  Drawing read;
  read.background = drawing.background;
  Reader reader(in, name, limits, read, result);
  if (!reader.Run()) {
    result.error = reader.Error();
    result.skipped.clear();
    result.drawn.clear();
    result.unknownCharacters = 0;
    return result;
  }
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
  if (std::filesystem::is_directory(path, ignored)) {
    DxfResult result;
    result.error = "cannot read drawing " + path + ": it is a directory";
    return result;
  }
  // A device or a pipe may never end (/dev/zero): a drawing is a file.
  const auto status = std::filesystem::status(path, ignored);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    DxfResult result;
    result.error = "cannot read drawing " + path + ": it is not a regular file";
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    DxfResult result;
    result.error = "cannot read drawing " + path + ": " + std::strerror(errno);
    return result;
  }
  return ReadDxfStream(in, path, drawing, limits);
}

}  // namespace rasqethost

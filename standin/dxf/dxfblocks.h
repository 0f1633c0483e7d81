// Block definitions and their references. A block holds entities in its own coordinates,
// with their colour still by layer or by block, and references to other blocks; a reference
// (INSERT) places copies of it, in a grid of columns and rows, scaled, rotated and mirrored.
// Entities on layer 0 take the reference's layer and colour BYBLOCK takes its colour.
#ifndef RASQET_STANDIN_DXF_DXFBLOCKS_H
#define RASQET_STANDIN_DXF_DXFBLOCKS_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "standin/drawing/drawing.h"
#include "standin/drawing/transform.h"
#include "standin/dxf/dxfgroups.h"

namespace rasqethost {

constexpr int kAciByBlock = 0;
constexpr int kAciByLayer = 256;
// Colour numbers are AutoCAD colour indices, or with this bit a true colour 0xRRGGBB
// (group 420).
constexpr int kTrueColourNumber = 0x1000000;

// An entity's true colour for a colour number: 0 for an index.
uint32_t TrueColourOf(int colourNumber);

// Linetypes and lineweights by layer and by block, as DXF numbers them; a lineweight may
// also be the drawing's default.
constexpr int kByLayer = -1;
constexpr int kByBlock = -2;
constexpr int kLineweightDefault = -3;

// How an entity asks to be stroked, before its layer and block say what it gets.
struct LinePen {
  int linetype = kByLayer;    // the reader's linetype number (0: continuous), or by layer or block
  double scale = 1;           // the entity's own linetype scale (group 48)
  int lineweight = kByLayer;  // hundredths of a millimetre, or by layer, block or the default
  bool restartAtCorners = false;
};

struct BlockReference {
  std::string block;
  Point at;
  double scaleX = 1, scaleY = 1, rotation = 0;  // rotation in degrees
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
  Transform ocs;
  int layer = 0;
  int aci = kAciByLayer;
  LinePen pen;
  long line = 0;  // of the INSERT, for messages
};

struct Block {
  Point base;
  struct Item {
    Entity entity;  // layer set, colour not yet
    int aci = kAciByLayer;
    int reference = -1;  // >= 0: this item is references[reference]
    LinePen pen;
  };
  std::vector<Item> items;
  std::vector<BlockReference> references;
};

class BlockTable {
 public:
  // How deep references may nest.
  static constexpr int kMaxDepth = 32;

  // A layer's colour number, and the palette entry for a colour number.
  using LayerColour = std::function<int(int layer)>;
  using PaletteOf = std::function<int(int aci)>;
  using Sink = std::function<bool(Entity&&)>;
  // A pen with its linetype and lineweight by layer resolved for the layer and by block for
  // the enclosing reference's pen; and the drawing's line style for a resolved pen (-1 when
  // the drawing can hold no more).
  using PenOf = std::function<LinePen(const LinePen& pen, int layer, const LinePen& byBlock)>;
  using LineStyleOf = std::function<int(const LinePen& pen)>;

  BlockTable(int zeroLayer, LayerColour colourOfLayer, PaletteOf paletteEntry, PenOf penOfLayer,
             LineStyleOf styleOfPen)
      : layerZero(zeroLayer),
        layerColour(colourOfLayer),
        paletteOf(paletteEntry),
        penOf(penOfLayer),
        styleOf(styleOfPen) {}

  // A new (or redefined) block, empty.
  Block& Define(const std::string& name);

  // The bytes of entities one placement of the reference makes, and one for each placement
  // (at most limit).
  bool Cost(const BlockReference& reference, DxfErrors& errors, uint64_t limit, uint64_t& cost);

  // Sends every entity the reference places, in drawing coordinates, to sink.
  bool Expand(const BlockReference& reference, DxfErrors& errors, const Sink& sink);

 private:
  struct Placement {
    Transform map;
    int layer;
    int aci;      // a colour number, neither by layer nor by block
    LinePen pen;  // what by block means inside
  };
  bool ExpandInto(const BlockReference& reference, const Placement& outer, int depth,
                  DxfErrors& errors, const Sink& sink);
  bool BlockCost(const std::string& name, long line, DxfErrors& errors, uint64_t limit,
                 uint64_t& cost);

  std::map<std::string, Block> blocks;  // by NameKey
  std::map<std::string, uint64_t> costs;
  std::map<std::string, bool> costing;
  int costDepth = 0;
  int layerZero;
  LayerColour layerColour;
  PaletteOf paletteOf;
  PenOf penOf;
  LineStyleOf styleOf;
};

}  // namespace rasqethost

#endif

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

struct BlockReference {
  std::string block;
  Point at;
  double scaleX = 1, scaleY = 1, rotation = 0;  // rotation in degrees
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
  Transform ocs;
  int layer = 0;
  int aci = kAciByLayer;
  long line = 0;  // of the INSERT, for messages
};

struct Block {
  Point base;
  struct Item {
    Entity entity;  // layer set, colour not yet
    int aci = kAciByLayer;
    int reference = -1;  // >= 0: this item is references[reference]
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

  BlockTable(int zeroLayer, LayerColour colourOfLayer, PaletteOf paletteEntry)
      : layerZero(zeroLayer), layerColour(colourOfLayer), paletteOf(paletteEntry) {}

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
    int aci;  // a colour number, neither by layer nor by block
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
};

}  // namespace rasqethost

#endif

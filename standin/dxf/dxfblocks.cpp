/*
 * Holds block definitions by name and turns references to them into placed entities. Cost
 * estimates the memory a reference's placements will take before anything is expanded, through
 * BlockCost with a per-name cache, an in-progress flag that catches cycles and a depth counter;
 * Define drops that cache. Expand walks the same nesting, composing each cell's map with the
 * enclosing one and resolving layer, colour and pen against the outer placement before the sink
 * gets each entity.
 */
#include "standin/dxf/dxfblocks.h"

#include <algorithm>

#include "standin/dxf/dxfentities.h"

namespace rasqethost {
namespace {

uint64_t SaturatingAdd(uint64_t a, uint64_t b, uint64_t limit) {
  // Any sum above limit comes back as limit + 1, so callers compare against limit without
  // wrapping: with limit 100, 60 + 50 gives 101.
  return a > limit || b > limit - std::min(a, limit) ? limit + 1 : a + b;
}

uint64_t SaturatingMultiply(uint64_t a, uint64_t b, uint64_t limit) {
  if (a == 0 || b == 0) return 0;
  // Comparing a with (limit + 1) / b keeps a * b from wrapping, and the product is capped at limit
  // + 1 too.
  return a > (limit + 1) / b ? limit + 1 : std::min(a * b, limit + 1);
}

uint64_t Cells(const BlockReference& r) {
  // A zero or negative count of columns or rows counts as one, as ExpandInto loops.
  return static_cast<uint64_t>(std::max(r.columns, 1)) * static_cast<uint64_t>(std::max(r.rows, 1));
}

}  // namespace

uint32_t TrueColourOf(int colourNumber) {
  if ((colourNumber & kTrueColourNumber) == 0) return 0;
  const auto rgb = static_cast<uint32_t>(colourNumber);
  // 0xRRGGBB as a COLORREF, 0x00BBGGRR.
  return kTrueColour | (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

Block& BlockTable::Define(const std::string& name) {
  Block& block = blocks[NameKey(name)];
  block = Block();
  // Cached costs of other blocks may include this name's old definition, so all of them go.
  costs.clear();
  return block;
}

bool BlockTable::BlockCost(const std::string& name, long line, DxfErrors& errors, uint64_t limit,
                           uint64_t& cost) {
  const std::string key = NameKey(name);
  auto known = costs.find(key);
  if (known != costs.end()) {
    cost = known->second;
    return true;
  }
  auto found = blocks.find(key);
  if (found == blocks.end())
    return errors.Fail(line, "reference to undefined block '" + name + "'");
  // A name still being costed further up the recursion means the block reaches itself.
  if (costing[key]) return errors.Fail(line, "block '" + name + "' refers to itself");
  if (costDepth >= kMaxDepth) {
    return errors.Fail(line, "block references nest deeper than " + std::to_string(kMaxDepth));
  }
  costing[key] = true;
  ++costDepth;
  const Block& block = found->second;
  // The memory its entities take once placed, points included (a block of a few long
  // polylines placed in a grid takes its points' memory in every cell).
  uint64_t total = 0;
  for (const Block::Item& item : block.items) {
    // Reference items are costed below through block.references, so only plain entities count
    // here.
    if (item.reference >= 0) continue;
    total = SaturatingAdd(total, sizeof(Entity) + item.entity.points.size() * sizeof(Point), limit);
  }
  for (const BlockReference& r : block.references) {
    uint64_t inner = 0;
    // The in-progress flag and depth are undone on failure so that a later Cost call starts clean.
    if (!Cost(r, errors, limit, inner)) {
      costing[key] = false;
      --costDepth;
      return false;
    }
    total = SaturatingAdd(total, inner, limit);
  }
  costing[key] = false;
  --costDepth;
  costs[key] = cost = total;
  return true;
}

bool BlockTable::Cost(const BlockReference& reference, DxfErrors& errors, uint64_t limit,
                      uint64_t& cost) {
  uint64_t inner = 0;
  if (!BlockCost(reference.block, reference.line, errors, limit, inner)) return false;
  // Every placement counts too, so that grids of empty blocks are bounded as well.
  cost = SaturatingMultiply(Cells(reference), SaturatingAdd(inner, 1, limit), limit);
  return true;
}

bool BlockTable::Expand(const BlockReference& reference, DxfErrors& errors, const Sink& sink) {
  // The outermost placement is the identity map on layer 0 with colour 7 and a default pen, which
  // is what by-block values resolve to at the top level.
  return ExpandInto(reference,
                    Placement{Transform(), layerZero, 7, LinePen{0, 1, kLineweightDefault, false}},
                    0, errors, sink);
}

bool BlockTable::ExpandInto(const BlockReference& r, const Placement& outer, int depth,
                            DxfErrors& errors, const Sink& sink) {
  if (depth >= kMaxDepth) {
    return errors.Fail(r.line, "block references nest deeper than " + std::to_string(kMaxDepth));
  }
  auto found = blocks.find(NameKey(r.block));
  if (found == blocks.end()) {
    return errors.Fail(r.line, "reference to undefined block '" + r.block + "'");
  }
  const Block& block = found->second;
  // The reference's own layer and colour, as seen from where it stands.
  Placement here;
  here.layer = r.layer == layerZero ? outer.layer : r.layer;
  here.aci = r.aci == kAciByBlock   ? outer.aci
             : r.aci == kAciByLayer ? layerColour(here.layer)
                                    : r.aci;
  here.pen = penOf(r.pen, here.layer, outer.pen);
  for (int row = 0; row < std::max(r.rows, 1); ++row) {
    for (int column = 0; column < std::max(r.columns, 1); ++column) {
      // The block's base point moves to the origin, then scale, the cell's grid offset, rotation,
      // the insertion point, the reference's OCS and the outer map apply in that order, so the
      // grid turns with the block.
      here.map = Transform::Translation(-block.base.x, -block.base.y)
                     .Then(Transform::Scaling(r.scaleX, r.scaleY))
                     .Then(Transform::Translation(column * r.columnSpacing, row * r.rowSpacing))
                     .Then(Transform::Rotation(r.rotation))
                     .Then(Transform::Translation(r.at.x, r.at.y))
                     .Then(r.ocs)
                     .Then(outer.map);
      for (const Block::Item& item : block.items) {
        if (item.reference >= 0) {
          const BlockReference& inner = block.references[static_cast<size_t>(item.reference)];
          if (!ExpandInto(inner, here, depth + 1, errors, sink)) return false;
          continue;
        }
        Entity placed = Transformed(item.entity, here.map);
        int layer = item.entity.layer == layerZero ? here.layer : item.entity.layer;
        int aci = item.aci == kAciByBlock   ? here.aci
                  : item.aci == kAciByLayer ? layerColour(layer)
                                            : item.aci;
        const int style = styleOf(penOf(item.pen, layer, here.pen));
        if (style < 0) return errors.Fail(r.line, "the drawing has too many line styles");
        placed.layer = static_cast<int16_t>(layer);
        placed.colour = static_cast<uint8_t>(paletteOf(aci));
        placed.trueColour = TrueColourOf(aci);
        placed.lineStyle = static_cast<uint16_t>(style);
        // A sink that returns false stops the whole expansion at once, and the false is passed up
        // unchanged.
        if (!sink(std::move(placed))) return false;
      }
    }
  }
  return true;
}

}  // namespace rasqethost

/*
 * Runs the DXF reader over one input with a memory limit, reading into a drawing that is seeded
 * with a single layer named "before". A refusal must name "f.dxf" at the start of its message and
 * leave that seeded drawing untouched. An accepted file must have between 1 and 32767 layers and
 * entities that EntityProblem accepts, whose layer indexes are in range and whose closed solids
 * have at least four points. DrawAll then renders every entity into a small memory bitmap, after
 * which no GDI object may remain live.
 */
#include "dxffuzzcheck.h"

#include <standin/win32standin.h>

#include <cmath>
#include <string>

#include "standin/drawing/drawing.h"
#include "standin/drawing/entityrenderer.h"
#include "standin/drawing/palette.h"
#include "standin/drawing/viewmapping.h"
#include "standin/dxf/dxfreader.h"

namespace rasqet::fuzz {
namespace {

using namespace rasqethost;

// Small enough that block grids in a fuzzer's input cannot take the machine's memory.
constexpr std::uint64_t kFuzzDrawingBytes = std::uint64_t{64} << 20;
// The target bitmap is 64 pixels on each side.
constexpr int kPictureSize = 64;

// Draws every entity through the extents' view on a small bitmap: the renderer must take
// whatever the reader gives.
void DrawAll(const Drawing& drawing) {
  Bounds extents;
  // The view covers the union of every entity's bounds.
  for (const Entity& entity : drawing.entities) extents.Add(EntityBounds(entity));
  HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kPictureSize, kPictureSize);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  ViewMapping view;
  // When Set rejects the extents, no entity is drawn, but the GDI objects are still released
  // below.
  if (view.Set(extents.x0, extents.y0, extents.x1, extents.y1, 0, 0, kPictureSize, kPictureSize)) {
    Palette palette = DefaultPalette();
    for (const Entity& entity : drawing.entities) {
      RenderEntity(dc, entity, view, palette[entity.colour]);
    }
  }
  // The earlier bitmap is selected back in so that the new bitmap is not selected into the DC when
  // it is deleted.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteDC(screen);
}

}  // namespace

CaseOutcome CheckDxfReaderCase(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Drawing drawing;
  // The seeded layer lets a refused read be shown to have left the drawing exactly as it was.
  drawing.layers.push_back(Layer{"before", false});
  DxfLimits limits;
  limits.maxDrawingBytes = kFuzzDrawingBytes;
  const DxfResult result = ParseDxf(text, "f.dxf", drawing, limits);
  if (!result.ok) {
    // Calling rfind with position 0 succeeds only when the message starts with the file name.
    Require(result.error.rfind("f.dxf", 0) == 0, "a refusal names the file: " + result.error);
    Require(drawing.layers.size() == 1 && drawing.layers[0].name == "before" &&
                drawing.entities.empty(),
            "a refused file changed the drawing: " + result.error);
    return CaseOutcome::kRefused;
  }
  Require(!drawing.layers.empty() && drawing.layers.size() <= 32767,
          "layer count " + std::to_string(drawing.layers.size()));
  std::size_t index = 0;
  for (const Entity& entity : drawing.entities) {
    const std::string where = "entity " + std::to_string(index++) + ": ";
    const std::string problem = EntityProblem(entity);
    Require(problem.empty(), where + problem);
    Require(entity.layer >= 0 && static_cast<std::size_t>(entity.layer) < drawing.layers.size(),
            where + "layer " + std::to_string(entity.layer));
    Require(entity.type != kSolid || !entity.closed || entity.points.size() >= 4,
            where + "a fill with fewer than a ring's points");
  }
  DrawAll(drawing);
  // Every handle that DrawAll created must have been released by now.
  Require(StandinLiveGdiObjects() == 0, "GDI objects left behind");
  return CaseOutcome::kFile;
}

}  // namespace rasqet::fuzz

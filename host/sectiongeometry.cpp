#include "host/sectiongeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "Graphics/rasterimage.h"

namespace {

// The raster's pixel count is a signed 32-bit number, and its bytes must be addressable.
constexpr std::int64_t kMaxRasterPixels =
    std::min<std::uint64_t>(std::numeric_limits<std::int32_t>::max(),
                            std::numeric_limits<std::size_t>::max() / sizeof(Quorvante::Pixel));

// The sides of a rectangle the callers ordered; false when there is nothing to draw.
bool Extent(const WorldRect& rect, double& dx, double& dy) {
  for (float v : {rect.x0, rect.y0, rect.x1, rect.y1}) {
    if (!std::isfinite(v)) return false;
  }
  dx = static_cast<double>(rect.x1) - rect.x0;
  dy = static_cast<double>(rect.y1) - rect.y0;
  return dx >= 0 && dy >= 0 && (dx > 0 || dy > 0);
}

// Whether the rectangle is relatively taller than width : height, so that it widens in x.
bool WidensInX(double dx, double dy, double width, double height) {
  if (dy == 0) return false;
  if (dx == 0) return true;
  return height / dy < width / dx;
}

// Widens [low, high] by t, half on each side, stored as floats as the host takes them.
void Widen(float& low, float& high, double t) {
  high = static_cast<float>(high + t / 2);
  low = static_cast<float>(low - t / 2);
}

// t/2 of the widening in pixels of a side of `pixels` over the widened [low, high],
// truncated; at most half the side.
std::int32_t MarginPixels(double t, double pixels, float low, float high) {
  double margin = t / 2 * pixels / (static_cast<double>(high) - low);
  if (!(margin > 0)) return 0;
  return static_cast<std::int32_t>(std::min(margin, pixels / 2));
}

}  // namespace

bool PlanBands(std::int32_t width, std::int32_t height, BandLayout& layout) {
  if (width <= 0 || height <= 0) return false;
  const std::int64_t pixels = std::int64_t{width} * height;
  if (pixels > std::numeric_limits<std::int32_t>::max()) return false;
  const std::int64_t bands = pixels / kBandPixels + 1;
  const std::int64_t rasterHeight = (height + bands - 1) / bands * bands;
  if (width * rasterHeight > kMaxRasterPixels) return false;
  layout.bandCount = static_cast<std::int32_t>(bands);
  layout.rasterHeight = static_cast<std::int32_t>(rasterHeight);
  layout.bandPitch = static_cast<std::int32_t>(rasterHeight / bands + 1);
  return true;
}

bool MatchAspect(WorldRect& rect, std::int32_t width, std::int32_t aspectHeight, Margins& margins) {
  double dx, dy;
  if (!Extent(rect, dx, dy) || width <= 0 || aspectHeight <= 0) return false;
  WorldRect widened = rect;
  Margins added;
  if (WidensInX(dx, dy, width, aspectHeight)) {
    const double t = width * dy / aspectHeight - dx;
    Widen(widened.x0, widened.x1, t);
    added.columns = MarginPixels(t, width, widened.x0, widened.x1);
  } else {
    const double t = aspectHeight * dx / width - dy;
    Widen(widened.y0, widened.y1, t);
    added.rows = MarginPixels(t, aspectHeight, widened.y0, widened.y1);
  }
  // Coordinates so large that the widening overflows, or so close that floats cannot part
  // them, leave nothing that can be drawn.
  double wdx, wdy;
  if (!Extent(widened, wdx, wdy) || wdx == 0 || wdy == 0) return false;
  rect = widened;
  margins = added;
  return true;
}

void CropToAspect(const WorldRect& rect, std::int32_t& width, std::int32_t& height) {
  double dx, dy;
  if (!Extent(rect, dx, dy) || width <= 0 || height <= 0) return;
  const bool inX = WidensInX(dx, dy, width, height);
  const double side = inX ? width : height;
  const double t = inX ? width * dy / height - dx : height * dx / width - dy;
  float low = inX ? rect.x0 : rect.y0;
  float high = inX ? rect.x1 : rect.y1;
  Widen(low, high, t);
  const double cut = side * t / (static_cast<double>(high) - low);
  if (!std::isfinite(cut) || cut <= 0) return;
  const auto kept = static_cast<std::int32_t>(std::max(1.0, side - std::trunc(cut)));
  (inX ? width : height) = kept;
}

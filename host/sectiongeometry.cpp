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

// The pixel that device coordinate d falls in, kept within [-1, pixels].
std::int32_t PixelAt(double d, std::int32_t pixels) {
  if (!(d >= 0)) return -1;
  if (!(d < pixels)) return pixels;
  return static_cast<std::int32_t>(std::floor(d));
}

}  // namespace

bool PlanBands(std::int32_t width, std::int32_t height, std::int32_t bandPixels,
               BandLayout& layout) {
  if (width <= 0 || height <= 0 || bandPixels <= 0) return false;
  const std::int64_t pixels = std::int64_t{width} * height;
  if (pixels > kMaxRasterPixels) return false;
  // A band holds one row at least, however wide.
  const std::int64_t bands = std::min<std::int64_t>(pixels / bandPixels + 1, height);
  layout.bandCount = static_cast<std::int32_t>(bands);
  layout.height = height;
  return true;
}

ViewProblem PlanView(const WorldRect& rect, std::int32_t width, std::int32_t height,
                     PictureView& view) {
  double dx, dy;
  if (!Extent(rect, dx, dy)) {
    const bool point = rect.x0 == rect.x1 && rect.y0 == rect.y1 && std::isfinite(rect.x0) &&
                       std::isfinite(rect.y0);
    return point ? ViewProblem::kNoArea : ViewProblem::kNotANumber;
  }
  if (width <= 0 || height <= 0) return ViewProblem::kNotANumber;
  // The asked edges are W - 1 column pitches and H - 1 row pitches apart at the most.
  const double pitch = std::max(dx / std::max(width - 1, 1), dy / std::max(height - 1, 1));
  const double cx = (static_cast<double>(rect.x0) + rect.x1) / 2;
  const double cy = (static_cast<double>(rect.y0) + rect.y1) / 2;
  const double left = cx - pitch * (width - 1) / 2 - pitch / 4;
  const double top = cy + pitch * (height - 1) / 2 + pitch / 4;
  // A window beyond the floats' range, or one whose edges floats cannot part where it
  // lies, leaves nothing that can be drawn.
  const double edges[] = {left, left + pitch * width, top, top - pitch * height};
  for (double edge : edges) {
    if (!(std::fabs(edge) <= std::numeric_limits<float>::max())) return ViewProblem::kTooFarApart;
  }
  WorldRect window;
  window.x0 = static_cast<float>(edges[0]);
  window.x1 = static_cast<float>(edges[1]);
  window.y1 = static_cast<float>(edges[2]);
  window.y0 = static_cast<float>(edges[3]);
  double wdx, wdy;
  if (!Extent(window, wdx, wdy)) return ViewProblem::kTooFarApart;
  if (wdx == 0 || wdy == 0) return ViewProblem::kInseparable;

  // The asked edges' pixels as the host places them with the far edge exclusive (d) and
  // inclusive (d + 1/2): the margins leave both alone.
  const double sx = width / wdx, sy = height / wdy;
  const double dLeft = (rect.x0 - static_cast<double>(window.x0)) * sx;
  const double dRight = (rect.x1 - static_cast<double>(window.x0)) * sx;
  const double dTop = (static_cast<double>(window.y1) - rect.y1) * sy;
  const double dBottom = (static_cast<double>(window.y1) - rect.y0) * sy;
  view.window = window;
  view.left = std::max(PixelAt(dLeft, width), 0);
  view.right = std::max(width - 1 - PixelAt(dRight + 0.5, width), 0);
  view.top = std::max(PixelAt(dTop, height), 0);
  view.bottom = std::max(height - 1 - PixelAt(dBottom + 0.5, height), 0);
  // The spacing of floats where the window lies, in pixels.
  const float outermost = std::max(
      {std::fabs(window.x0), std::fabs(window.x1), std::fabs(window.y0), std::fabs(window.y1)});
  view.floatStep = (static_cast<double>(std::nextafter(outermost, HUGE_VALF)) - outermost) / pitch;
  return ViewProblem::kDrawable;
}

WorldRect AroundPoint(float x, float y) {
  const WorldRect point = {x, y, x, y};
  if (!std::isfinite(x) || !std::isfinite(y)) return point;
  // 1 drawing unit near the origin; farther out a 1024th of the distance, some thousand
  // float steps.
  const double side =
      std::max(1.0, std::ldexp(static_cast<double>(std::max(std::fabs(x), std::fabs(y))), -10));
  const double edges[] = {x - side / 2, y - side / 2, x + side / 2, y + side / 2};
  for (double edge : edges) {
    if (std::fabs(edge) > std::numeric_limits<float>::max()) return point;
  }
  return {static_cast<float>(edges[0]), static_cast<float>(edges[1]), static_cast<float>(edges[2]),
          static_cast<float>(edges[3])};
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

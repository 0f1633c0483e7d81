/*
 * Set keeps the window's left and top edges, the pixel position they fall on and one scale per
 * axis; ToDevice measures from that corner and turns y downwards.
 */
#include "standin/drawing/viewmapping.h"

#include <cmath>

namespace rasqethost {

bool ViewMapping::Set(double wx0, double wy0, double wx1, double wy1, int px0, int py0, int px1,
                      int py1, bool farEdgeInclusive) {
  valid = false;
  for (double v : {wx0, wy0, wx1, wy1}) {
    if (!std::isfinite(v)) return false;
  }
  if (wx1 == wx0 || wy1 == wy0 || px1 == px0 || py1 == py0) return false;
  windowLeft = wx0;
  windowTop = wy1;
  const double edge = farEdgeInclusive ? 0.5 : 0.0;
  pixelLeft = px0 + edge;
  pixelTop = py0 + edge;
  scaleX = (static_cast<double>(px1) - px0) / (wx1 - wx0);
  // With window (0, 0)-(10, 5) onto pixels (0, 0)-(100, 50) both scales are 10, so the world point
  // (0, 5) lands on device (0, 0), the top left.
  scaleY = (static_cast<double>(py1) - py0) / (wy1 - wy0);
  valid = std::isfinite(scaleX) && std::isfinite(scaleY);
  return valid;
}

DevicePoint ViewMapping::ToDevice(Point p) const {
  return {pixelLeft + (p.x - windowLeft) * scaleX, pixelTop + (windowTop - p.y) * scaleY};
}

int PixelOf(double device) {
  const double limit = 1 << 28;
  // A NaN fails both comparisons and comes back as the negative limit; floor puts -0.5 in pixel
  // -1.
  if (!(device > -limit)) return -(1 << 28);
  if (!(device < limit)) return 1 << 28;
  return static_cast<int>(std::floor(device));
}

}  // namespace rasqethost

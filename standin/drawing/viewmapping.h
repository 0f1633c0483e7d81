// The mapping SetBMView sets up: the world window (x0, y0)-(x1, y1), y upwards, onto the
// pixel rectangle (x0, y0)-(x1, y1), row 0 at the top. x and y scale separately: the window
// shows undistorted only when its aspect ratio matches the rectangle's. Hosts differ in where
// the window's edges fall, and this one offers both ways:
// - far edge exclusive (the default): the window's left edge falls on the rectangle's left
//   pixel edge x0 and its right edge on x1, the top edge on y0 and the bottom edge on y1, so a
//   W-wide rectangle spans pixel columns x0 to x1 - 1 and a point on the window's right edge
//   lies just outside it;
// - far edge inclusive: the window's edges fall on the centres of the pixels x0 and x1 (and
//   y0 and y1), x1 and y1 being inside the rectangle: every point is half a pixel further
//   right and down.
#ifndef RASQET_STANDIN_DRAWING_VIEWMAPPING_H
#define RASQET_STANDIN_DRAWING_VIEWMAPPING_H

#include "standin/drawing/drawing.h"

namespace rasqethost {

struct DevicePoint {
  double x = 0;
  double y = 0;
};

class ViewMapping {
 public:
  // False (and the mapping unusable) for a window or rectangle without area or with
  // values that are not numbers.
  bool Set(double wx0, double wy0, double wx1, double wy1, int px0, int py0, int px1, int py1,
           bool farEdgeInclusive = false);
  bool IsValid() const { return valid; }
  DevicePoint ToDevice(Point p) const;
  double ScaleX() const { return scaleX; }
  double ScaleY() const { return scaleY; }

 private:
  bool valid = false;
  double windowLeft = 0, windowTop = 0;
  double pixelLeft = 0, pixelTop = 0;  // where the window's left and top edges fall
  double scaleX = 1, scaleY = 1;
};

// A device coordinate as a GDI pixel number, kept well inside the 32-bit range.
int PixelOf(double device);

}  // namespace rasqethost

#endif

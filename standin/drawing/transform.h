// A plane affine map, as block references place their blocks: x' = a x + c y + e,
// y' = b x + d y + f.
#ifndef RASQET_STANDIN_DRAWING_TRANSFORM_H
#define RASQET_STANDIN_DRAWING_TRANSFORM_H

#include <cmath>

#include "standin/drawing/pointlist.h"

namespace rasqethost {

struct Transform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Transform Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Transform Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform Rotation(double degrees) {
    double r = degrees * 3.14159265358979323846 / 180;
    double cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }

  Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // The direction (linear part only).
  Point Turn(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // This map, then next.
  Transform Then(const Transform& next) const {
    return {next.a * a + next.c * b,          next.b * a + next.d * b,
            next.a * c + next.c * d,          next.b * c + next.d * d,
            next.a * e + next.c * f + next.e, next.b * e + next.d * f + next.f};
  }
  double Determinant() const { return a * d - b * c; }
  bool Mirrors() const { return Determinant() < 0; }
  // Lengths scale by this much in every direction when the map keeps shapes.
  double Scale() const { return std::sqrt(std::fabs(Determinant())); }
  // True when circles stay circles: the columns are perpendicular and equally long.
  bool KeepsCircles() const {
    double lengthX = std::hypot(a, b), lengthY = std::hypot(c, d);
    double tolerance = 1e-9 * (lengthX + lengthY);
    return std::fabs(lengthX - lengthY) <= tolerance && std::fabs(a * c + b * d) <= tolerance;
  }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

}  // namespace rasqethost

#endif

// Curves as polylines: arcs, elliptical arcs, bulged polyline segments and B-splines,
// flattened so finely that a curve as large as an 8000-pixel export is off by at most half
// a pixel.
#ifndef RASQET_STANDIN_DRAWING_CURVES_H
#define RASQET_STANDIN_DRAWING_CURVES_H

#include <string>
#include <vector>

#include "standin/drawing/pointlist.h"

namespace rasqethost {

constexpr double kPi = 3.14159265358979323846;

// Chord error allowed, as a share of the curve's radius (half a pixel in 8000).
constexpr double kFlatness = 1.0 / 16000;

// Appends the elliptical arc c + u cos t + v sin t for t from t0 to t1 (radians, either
// direction); u and v are the axis vectors. The first point is left out when skipFirst.
void AddEllipseArc(PointList& out, Point c, Point u, Point v, double t0, double t1, bool skipFirst);

// Appends a circular arc (angles in radians).
void AddArc(PointList& out, Point c, double radius, double t0, double t1, bool skipFirst);

// Appends the segment from a to b with the given bulge (tan of a quarter of its sweep,
// positive counter-clockwise), leaving out a.
void AddBulgedSegment(PointList& out, Point a, Point b, double bulge);

struct SplineData {
  int degree = 3;
  bool closed = false;
  std::vector<double> knots;
  std::vector<Point> control;
  std::vector<double> weights;  // empty: all 1
  std::vector<Point> fit;       // used when there are no control points
};

// Appends the spline; empty when done, else what is wrong with it.
std::string AddSpline(PointList& out, const SplineData& spline);

// The largest degree read, and the most points one spline becomes; beyond them a spline is
// refused.
constexpr int kMaxSplineDegree = 25;
constexpr size_t kMaxSplinePoints = size_t{1} << 22;

}  // namespace rasqethost

#endif

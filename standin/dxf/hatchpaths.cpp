#include "hatchpaths.h"

#include <algorithm>
#include <cmath>

#include "standin/drawing/curves.h"

namespace rasqethost {
namespace {

// Reads a HATCH's groups in order: its boundary data is a sequence in which the same codes
// come back, so each value is taken from the next group of its code.
class Cursor {
 public:
  Cursor(const DxfRecord& record, DxfErrors& errors) : record_(record), errors_(errors) {}

  bool Number(int code, double& value) {
    const DxfGroup* g = Take(code);
    return g != nullptr && errors_.Double(*g, value);
  }
  bool Count(int code, long long& value, long long most) {
    const DxfGroup* g = Take(code);
    if (g == nullptr || !errors_.Integer(*g, value)) return false;
    if (value < 0 || value > most) {
      return errors_.Fail(g->line + 1, "HATCH count " + std::to_string(value) + " out of range");
    }
    return true;
  }
  bool PointAt(int xCode, Point& p) { return Number(xCode, p.x) && Number(xCode + 10, p.y); }
  // Whether the next group (after those of skipped codes) has this code.
  bool Next(int code) const {
    for (size_t i = at_; i < record_.groups.size(); ++i) {
      int c = record_.groups[i].code;
      if (c == code) return true;
      if (c != 30 && c != 31 && c != 32 && c != 33) return false;
    }
    return false;
  }
  bool Fail(const std::string& what) { return errors_.Fail(record_.line, "HATCH " + what); }
  // The groups left are at most this many (a bound for counts read from the file).
  long long Left() const { return static_cast<long long>(record_.groups.size() - at_); }

 private:
  const DxfGroup* Take(int code) {
    for (; at_ < record_.groups.size(); ++at_) {
      if (record_.groups[at_].code == code) return &record_.groups[at_++];
    }
    errors_.Fail(record_.line, "HATCH ends before its group " + std::to_string(code));
    return nullptr;
  }

  const DxfRecord& record_;
  DxfErrors& errors_;
  size_t at_ = 0;
};

double Gap(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Adds an edge's points to the ring, turned round when its far end is the one that meets
// the ring.
void Join(PointList& ring, PointList& edge) {
  if (edge.empty()) return;
  if (!ring.empty() && Gap(edge.back(), ring.back()) < Gap(edge.front(), ring.back())) {
    std::reverse(edge.begin(), edge.end());
  }
  for (const Point& p : edge) {
    if (ring.empty() || p.x != ring.back().x || p.y != ring.back().y) ring.push_back(p);
  }
}

// A circular or elliptical edge: clockwise ones are written with mirrored angles.
bool ArcEdge(Cursor& c, bool elliptical, PointList& edge) {
  Point centre, major = {1, 0};
  double radius = 1, ratio = 1, start = 0, end = 0, ccw = 1;
  if (!c.PointAt(10, centre)) return false;
  if (elliptical) {
    if (!c.PointAt(11, major) || !c.Number(40, ratio)) return false;
  } else if (!c.Number(40, radius)) {
    return false;
  }
  if (!c.Number(50, start) || !c.Number(51, end)) return false;
  if (c.Next(73) && !c.Number(73, ccw)) return false;
  if (!elliptical) major = {radius, 0};
  if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(ratio)) {
    return c.Fail("edge has a bad angle");
  }
  Point minor = {-major.y * ratio, major.x * ratio};
  double t0 = start * kPi / 180, t1 = end * kPi / 180;
  if (ccw == 0) {
    double mirroredStart = -t1;
    t1 = -t0;
    t0 = mirroredStart;
  }
  t0 = std::fmod(t0, 2 * kPi);
  t1 = std::fmod(t1, 2 * kPi);
  if (t1 <= t0) t1 += 2 * kPi;
  AddEllipseArc(edge, centre, major, minor, t0, t1, false);
  return true;
}

bool SplineEdge(Cursor& c, PointList& edge) {
  SplineData spline;
  double degree = 3, rational = 0, periodic = 0;
  long long knots = 0, controls = 0, fits = 0;
  if (!c.Number(94, degree) || !c.Number(73, rational) || !c.Number(74, periodic) ||
      !c.Count(95, knots, c.Left()) || !c.Count(96, controls, c.Left()))
    return false;
  spline.degree = static_cast<int>(std::clamp(degree, 0.0, 100.0));
  for (long long k = 0; k < knots; ++k) {
    double knot;
    if (!c.Number(40, knot)) return false;
    spline.knots.push_back(knot);
  }
  for (long long k = 0; k < controls; ++k) {
    Point p;
    if (!c.PointAt(10, p)) return false;
    spline.control.push_back(p);
    if (rational != 0) {
      double weight = 1;
      if (c.Next(42) && !c.Number(42, weight)) return false;
      spline.weights.push_back(weight);
    }
  }
  if (c.Next(97)) {
    if (!c.Count(97, fits, c.Left())) return false;
    for (long long k = 0; k < fits; ++k) {
      Point p;
      if (!c.PointAt(11, p)) return false;
      spline.fit.push_back(p);
    }
  }
  std::string problem = AddSpline(edge, spline);
  if (!problem.empty()) return c.Fail("spline edge " + problem);
  return true;
}

bool EdgePath(Cursor& c, PointList& ring) {
  long long edges = 0;
  if (!c.Count(93, edges, c.Left())) return false;
  for (long long e = 0; e < edges; ++e) {
    double type = 0;
    if (!c.Number(72, type)) return false;
    PointList edge;
    if (type == 1) {
      Point a, b;
      if (!c.PointAt(10, a) || !c.PointAt(11, b)) return false;
      edge = {a, b};
    } else if (type == 2 || type == 3) {
      if (!ArcEdge(c, type == 3, edge)) return false;
    } else if (type == 4) {
      if (!SplineEdge(c, edge)) return false;
    } else {
      return c.Fail("edge of unknown type " + std::to_string(type));
    }
    Join(ring, edge);
  }
  return true;
}

bool PolylinePath(Cursor& c, PointList& ring) {
  double hasBulges = 0, closed = 1;
  long long count = 0;
  if (!c.Number(72, hasBulges) || !c.Number(73, closed) || !c.Count(93, count, c.Left()))
    return false;
  std::vector<Point> points;
  std::vector<double> bulges;
  for (long long k = 0; k < count; ++k) {
    Point p;
    double bulge = 0;
    if (!c.PointAt(10, p)) return false;
    if (hasBulges != 0 && c.Next(42) && !c.Number(42, bulge)) return false;
    points.push_back(p);
    bulges.push_back(bulge);
  }
  if (points.empty()) return true;
  ring.push_back(points[0]);
  for (size_t i = 0; i < points.size(); ++i) {
    AddBulgedSegment(ring, points[i], points[(i + 1) % points.size()], bulges[i]);
  }
  return true;
}

}  // namespace

bool ReadHatchRings(const DxfRecord& record, DxfErrors& errors, HatchRings& hatch) {
  Cursor c(record, errors);
  double solid = 0;
  long long paths = 0;
  if (!c.Number(70, solid) || !c.Count(91, paths, c.Left())) return false;
  hatch.solid = solid != 0;
  constexpr int kPolylinePath = 2;
  for (long long n = 0; n < paths; ++n) {
    double flags = 0;
    if (!c.Number(92, flags)) return false;
    PointList ring;
    bool polyline = (static_cast<long long>(flags) & kPolylinePath) != 0;
    if (!(polyline ? PolylinePath(c, ring) : EdgePath(c, ring))) return false;
    long long sources = 0;
    if (c.Next(97) && !c.Count(97, sources, c.Left())) return false;
    // A ring ends where it started.
    while (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y)
      ring.pop_back();
    bool finite = std::all_of(ring.begin(), ring.end(),
                              [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    if (!finite) return c.Fail("boundary has a point that is not a number");
    if (ring.size() >= 3) hatch.rings.push_back(std::move(ring));
  }
  return true;
}

}  // namespace rasqethost

#include "standin/drawing/curves.h"

#include <algorithm>
#include <cmath>

namespace rasqethost {
namespace {

// The angle step whose chord stays within kFlatness of a circle's radius.
double AngleStep() {
  static const double step = 2 * std::acos(1 - kFlatness);
  return step;
}

// No curve piece is cut into more segments than a full circle takes.
int Segments(double sweep) {
  double full = std::ceil(2 * kPi / AngleStep());
  if (!std::isfinite(sweep)) return 1;
  double n = std::ceil(std::fabs(sweep) / AngleStep());
  return static_cast<int>(std::clamp(n, 1.0, full));
}

double Distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance of p from the line through a and b (from a when they coincide).
double FromChord(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  if (length == 0) return Distance(p, a);
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
}

// Cuts [t0, t1] in halves until each piece's middle lies within tolerance of its chord,
// appending the end point of every piece.
template <typename Curve>
void Subdivide(PointList& out, const Curve& curve, double t0, Point p0, double t1, Point p1,
               double tolerance, int depth) {
  constexpr int kMinDepth = 2, kMaxDepth = 12;
  double tm = (t0 + t1) / 2;
  Point pm = curve(tm);
  if (depth < kMinDepth || (depth < kMaxDepth && FromChord(pm, p0, p1) > tolerance)) {
    Subdivide(out, curve, t0, p0, tm, pm, tolerance, depth + 1);
    Subdivide(out, curve, tm, pm, t1, p1, tolerance, depth + 1);
    return;
  }
  out.push_back(p1);
}

struct Homogeneous {
  double x, y, w;
};

class BSpline {
 public:
  explicit BSpline(const SplineData& s) : spline(s), work(static_cast<size_t>(s.degree) + 1) {}

  // The point at t within knot span [knots[span], knots[span + 1]] (de Boor).
  Point At(double t, size_t span) const {
    size_t p = static_cast<size_t>(spline.degree);
    for (size_t j = 0; j <= p; ++j) {
      size_t k = j + span - p;
      double w = spline.weights.empty() ? 1 : spline.weights[k];
      work[j] = {spline.control[k].x * w, spline.control[k].y * w, w};
    }
    for (size_t r = 1; r <= p; ++r) {
      for (size_t j = p; j >= r; --j) {
        double left = spline.knots[j + span - p], right = spline.knots[j + 1 + span - r];
        double alpha = right > left ? (t - left) / (right - left) : 0;
        Homogeneous& d = work[j];
        const Homogeneous& e = work[j - 1];
        d = {(1 - alpha) * e.x + alpha * d.x, (1 - alpha) * e.y + alpha * d.y,
             (1 - alpha) * e.w + alpha * d.w};
      }
    }
    const Homogeneous& h = work[p];
    return {h.x / h.w, h.y / h.w};
  }

 private:
  const SplineData& spline;
  mutable std::vector<Homogeneous> work;
};

double HullTolerance(const std::vector<Point>& points) {
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const Point& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return kFlatness * std::hypot(x1 - x0, y1 - y0) / 2;
}

std::string AddControlSpline(PointList& out, const SplineData& s) {
  size_t n = s.control.size(), p = static_cast<size_t>(s.degree);
  if (s.degree < 1 || s.degree > kMaxSplineDegree) {
    return "has degree " + std::to_string(s.degree) + " (1 to " + std::to_string(kMaxSplineDegree) +
           " are drawn)";
  }
  if (n < p + 1) return "has too few control points for its degree";
  if (s.knots.size() != n + p + 1) {
    return "has " + std::to_string(s.knots.size()) + " knots where " + std::to_string(n + p + 1) +
           " belong";
  }
  for (size_t i = 1; i < s.knots.size(); ++i) {
    if (!(s.knots[i] >= s.knots[i - 1])) return "has knots that decrease";
  }
  if (!s.weights.empty()) {
    if (s.weights.size() != n) return "has a weight count other than its control point count";
    for (double w : s.weights) {
      if (!(w > 0)) return "has a weight that is not positive";
    }
  }
  BSpline spline(s);
  double tolerance = HullTolerance(s.control);
  bool first = true;
  for (size_t span = p; span < n; ++span) {
    double t0 = s.knots[span], t1 = s.knots[span + 1];
    if (!(t1 > t0)) continue;
    auto curve = [&](double t) { return spline.At(t, span); };
    Point p0 = curve(t0);
    if (first) out.push_back(p0);
    first = false;
    Subdivide(out, curve, t0, p0, t1, curve(t1), tolerance, 0);
    if (out.size() > kMaxSplinePoints) return "has too many knot spans";
  }
  if (first) return "has no knot span to draw";
  return "";
}

// A curve through the fit points (Catmull-Rom), for splines given by fit points alone.
std::string AddFitSpline(PointList& out, const SplineData& s) {
  const std::vector<Point>& f = s.fit;
  size_t n = f.size();
  if (n < 2) return "has neither control points nor two fit points";
  double tolerance = HullTolerance(f);
  auto at = [&](long long i) {
    long long count = static_cast<long long>(n);
    if (s.closed) return f[static_cast<size_t>(((i % count) + count) % count)];
    return f[static_cast<size_t>(std::clamp(i, 0LL, count - 1))];
  };
  out.push_back(f[0]);
  size_t pieces = s.closed ? n : n - 1;
  for (size_t i = 0; i < pieces; ++i) {
    long long k = static_cast<long long>(i);
    Point a = at(k - 1), b = at(k), c = at(k + 1), d = at(k + 2);
    auto curve = [&](double t) {
      double t2 = t * t, t3 = t2 * t;
      auto mix = [&](double pa, double pb, double pc, double pd) {
        return 0.5 * (2 * pb + (pc - pa) * t + (2 * pa - 5 * pb + 4 * pc - pd) * t2 +
                      (3 * pb - pa - 3 * pc + pd) * t3);
      };
      return Point{mix(a.x, b.x, c.x, d.x), mix(a.y, b.y, c.y, d.y)};
    };
    Subdivide(out, curve, 0, b, 1, c, tolerance, 0);
    if (out.size() > kMaxSplinePoints) return "has too many fit points";
  }
  return "";
}

}  // namespace

void AddEllipseArc(PointList& out, Point c, Point u, Point v, double t0, double t1,
                   bool skipFirst) {
  int n = Segments(t1 - t0);
  // No reserve here: the list grows by doubling, so a polyline of many arcs is read in
  // linear time (a reserve of exactly each arc's points copied the list once per arc).
  for (int i = skipFirst ? 1 : 0; i <= n; ++i) {
    double t = i == n ? t1 : t0 + (t1 - t0) * i / n;
    double cs = std::cos(t), sn = std::sin(t);
    out.push_back({c.x + u.x * cs + v.x * sn, c.y + u.y * cs + v.y * sn});
  }
}

void AddArc(PointList& out, Point c, double radius, double t0, double t1, bool skipFirst) {
  AddEllipseArc(out, c, {radius, 0}, {0, radius}, t0, t1, skipFirst);
}

void AddBulgedSegment(PointList& out, Point a, Point b, double bulge) {
  double length = Distance(a, b);
  if (bulge == 0 || length == 0 || !std::isfinite(bulge)) {
    out.push_back(b);
    return;
  }
  double sweep = 4 * std::atan(bulge);
  // The centre lies off the chord's middle, to the left for a counter-clockwise arc of
  // less than half a turn.
  double offset = length / 2 * (1 - bulge * bulge) / (2 * bulge);
  Point middle = {(a.x + b.x) / 2, (a.y + b.y) / 2};
  Point left = {-(b.y - a.y) / length, (b.x - a.x) / length};
  Point c = {middle.x + left.x * offset, middle.y + left.y * offset};
  double radius = Distance(a, c);
  double start = std::atan2(a.y - c.y, a.x - c.x);
  AddArc(out, c, radius, start, start + sweep, true);
  out.back() = b;  // exactly the next vertex
}

std::string AddSpline(PointList& out, const SplineData& spline) {
  return spline.control.empty() ? AddFitSpline(out, spline) : AddControlSpline(out, spline);
}

}  // namespace rasqethost

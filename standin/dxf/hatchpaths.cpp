#include "standin/dxf/hatchpaths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "standin/drawing/curves.h"

namespace rasqethost {
namespace {

// Reads a HATCH's groups in order: its boundary data is a sequence in which the same codes
// come back, so each value is taken from the next group of its code.
class Cursor {
 public:
  Cursor(const DxfRecord& source, DxfErrors& errorLog) : record(source), errors(errorLog) {}

  bool Number(int code, double& value) {
    const DxfGroup* g = Take(code);
    return g != nullptr && errors.Double(*g, value);
  }
  bool Count(int code, long long& value, long long most) {
    const DxfGroup* g = Take(code);
    if (g == nullptr || !errors.Integer(*g, value)) return false;
    if (value < 0 || value > most) {
      return errors.Fail(g->line + 1, "HATCH count " + std::to_string(value) + " out of range");
    }
    return true;
  }
  bool PointAt(int xCode, Point& p) { return Number(xCode, p.x) && Number(xCode + 10, p.y); }
  // Whether the next group (after those of skipped codes) has this code.
  bool Next(int code) const {
    for (size_t i = at; i < record.groups.size(); ++i) {
      int c = record.groups[i].code;
      if (c == code) return true;
      if (c != 30 && c != 31 && c != 32 && c != 33) return false;
    }
    return false;
  }
  bool Fail(const std::string& what) { return errors.Fail(record.line, "HATCH " + what); }
  // The groups left are at most this many (a bound for counts read from the file).
  long long Left() const { return static_cast<long long>(record.groups.size() - at); }

 private:
  const DxfGroup* Take(int code) {
    for (; at < record.groups.size(); ++at) {
      if (record.groups[at].code == code) return &record.groups[at++];
    }
    errors.Fail(record.line, "HATCH ends before its group " + std::to_string(code));
    return nullptr;
  }

  const DxfRecord& record;
  DxfErrors& errors;
  size_t at = 0;
};

double Gap(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The parameter of the point of an ellipse (axis ratio given) that lies at this angle
// (radians) from its major axis, as seen from its centre.
double EllipseParameter(double angle, double ratio) {
  if (!(ratio > 0) || ratio == 1) return angle;
  return std::atan2(std::sin(angle) / ratio, std::cos(angle));
}

// A circular or elliptical edge, its points in the edge's own direction. The file holds
// angles (degrees, for an ellipse those of its end points as seen from its centre, not its
// parameters); a clockwise edge (73 = 0) holds the complementary angles, 360 minus them, so
// that it runs clockwise from -start to -end, covering the counter-clockwise sweep from
// 360 - end to 360 - start.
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
  bool clockwise = ccw == 0;
  if (clockwise) {
    double mirroredStart = 360 - end;
    end = 360 - start;
    start = mirroredStart;
  }
  // The counter-clockwise sweep from start to end: a whole turn when they coincide.
  double sweep = std::fmod(end - start, 360.0);
  if (sweep <= 0) sweep += 360;
  Point minor = {-major.y * ratio, major.x * ratio};
  double t0 = EllipseParameter(start * kPi / 180, ratio), t1 = t0 + 2 * kPi;
  if (sweep < 360) {
    double span = std::fmod(EllipseParameter((start + sweep) * kPi / 180, ratio) - t0, 2 * kPi);
    if (span <= 0) span += 2 * kPi;
    t1 = t0 + span;
  }
  AddEllipseArc(edge, centre, major, minor, t0, t1, false);
  if (clockwise) std::reverse(edge.begin(), edge.end());
  return true;
}

// The ends of a path's edges by the square cells they lie in, to find the edges with an end
// near a point without trying them all. A cell is twice as wide as the distance at which two
// ends meet, so that the ends meeting a point lie in the nine cells around its own, and at
// least a quarter of a typical edge's span, so that a gap between edges wider than that
// distance is bridged within a few rings of cells.
class EdgeEnds {
 public:
  EdgeEnds(const std::vector<PointList>& edges, double touching) {
    std::vector<double> spans;
    for (const PointList& e : edges) spans.push_back(Gap(e.front(), e.back()));
    std::nth_element(spans.begin(), spans.begin() + spans.size() / 2, spans.end());
    width = std::max(2 * touching, spans[spans.size() / 2] / 4);
    if (!(width > 0)) width = 1;
    most = edges.size();
    for (size_t k = 0; k < edges.size(); ++k) {
      Cell a = CellOf(edges[k].front()), b = CellOf(edges[k].back());
      cells[a].push_back(k);
      if (b != a) cells[b].push_back(k);
    }
  }

  // Calls visit(k) for each unused edge k with an end within distance() of p, and for some
  // farther, some twice, ring of cells by ring of cells round p; distance() may shrink as
  // they are visited. False, having visited only some, when more cells would be looked at
  // than there are edges.
  template <typename Visit, typename Distance>
  bool Around(Point p, const std::vector<bool>& used, Visit visit, Distance distance) {
    const Cell c = CellOf(p);
    for (long long ring = 0;; ++ring) {
      for (long long dx = -ring; dx <= ring; ++dx) {
        // The ring's two columns whole, the rows between them at its top and bottom.
        const long long step = dx == -ring || dx == ring ? 1 : 2 * ring;
        for (long long dy = -ring; dy <= ring; dy += step) {
          auto found = cells.find({c.first + dx, c.second + dy});
          if (found == cells.end()) continue;
          std::vector<size_t>& ks = found->second;
          ks.erase(std::remove_if(ks.begin(), ks.end(), [&](size_t k) { return used[k]; }),
                   ks.end());
          for (size_t k : ks) visit(k);
        }
      }
      // Ends beyond this ring are more than ring widths away (less a rounding's worth).
      if (ring * width > distance() + width / 1024) return true;
      if (static_cast<size_t>((2 * ring + 1) * (2 * ring + 1)) > most) return false;
    }
  }

 private:
  using Cell = std::pair<long long, long long>;
  struct CellHash {
    size_t operator()(const Cell& c) const {
      return static_cast<size_t>(static_cast<uint64_t>(c.first) * 0x9E3779B97F4A7C15u ^
                                 static_cast<uint64_t>(c.second));
    }
  };
  Cell CellOf(Point p) const {
    // Ends lie within reach, and width is at least a billionth of it: the indices stay far
    // inside.
    auto index = [&](double v) {
      return static_cast<long long>(std::clamp(std::floor(v / width), -1e15, 1e15));
    };
    return {index(p.x), index(p.y)};
  }

  double width;
  size_t most;  // cells to look at before trying every edge is cheaper
  std::unordered_map<Cell, std::vector<size_t>, CellHash> cells;
};

// Joins a path's edges end to end into rings, whatever their order and direction: a ring
// grows from its first edge at whichever of its ends an unused edge meets (the next edge
// of the file when it does, else the nearest one), turned round as needed, until it has
// closed on itself; edges left over start another ring. Of ends equally near, the earlier
// edge of the file wins, and of one edge's ends the first in the order tried below.
void JoinEdges(const std::vector<PointList>& edges, std::vector<PointList>& rings) {
  double reach = 0;
  bool finite = true;
  for (const PointList& edge : edges) {
    for (const Point& p : {edge.front(), edge.back()}) {
      reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    }
  }
  if (!finite) {
    // The path is refused for its point that is not a number, whatever its rings.
    rings.insert(rings.end(), edges.begin(), edges.end());
    return;
  }
  const double touching = 1e-9 * reach;  // ends this close meet
  // A path of a few edges is searched whole: its index would cost more than it saves.
  constexpr size_t kFewEdges = 8;
  std::optional<EdgeEnds> ends;
  if (edges.size() > kFewEdges) ends.emplace(edges, touching);
  std::vector<bool> used(edges.size(), false);
  size_t next = 0;  // the first unused edge: the next of the file
  struct Placed {
    size_t edge;
    bool reversed;
  };
  for (;;) {
    while (next < edges.size() && used[next]) ++next;
    if (next == edges.size()) return;
    std::deque<Placed> chain = {{next, false}};
    used[next] = true;
    Point front = edges[next].front(), back = edges[next].back();
    for (;;) {
      double closure = Gap(front, back);
      if (closure <= touching) break;
      // The edge to place: its index, which of its ends meets which end of the chain, and
      // how far apart they are.
      size_t best = edges.size();
      int bestWay = 0;
      double bestGap = std::numeric_limits<double>::infinity();
      auto consider = [&](size_t k) {
        const PointList& e = edges[k];
        const double gaps[4] = {Gap(back, e.front()), Gap(back, e.back()), Gap(front, e.back()),
                                Gap(front, e.front())};
        for (int way = 0; way < 4; ++way) {
          if (gaps[way] < bestGap ||
              (gaps[way] == bestGap && (k < best || (k == best && way < bestWay)))) {
            bestGap = gaps[way];
            best = k;
            bestWay = way;
          }
        }
      };
      while (next < edges.size() && used[next]) ++next;
      if (next < edges.size()) consider(next);
      if (bestGap > touching) {
        // The nearest end that could be placed: an edge no nearer than the chain's own ends
        // are to each other closes it as it is.
        auto within = [&] { return std::min(bestGap, closure); };
        if (!ends || !ends->Around(back, used, consider, within) ||
            !ends->Around(front, used, consider, within)) {
          for (size_t k = next; k < edges.size(); ++k) {
            if (!used[k]) consider(k);
          }
        }
      }
      if (best == edges.size() || closure <= bestGap) break;
      used[best] = true;
      const PointList& e = edges[best];
      const bool atBack = bestWay < 2, reversed = bestWay == 1 || bestWay == 3;
      if (atBack) {
        chain.push_back({best, reversed});
        back = reversed ? e.front() : e.back();
      } else {
        chain.push_front({best, reversed});
        front = reversed ? e.back() : e.front();
      }
    }
    PointList ring;
    for (const Placed& placed : chain) {
      const PointList& e = edges[placed.edge];
      for (size_t i = 0; i < e.size(); ++i) {
        const Point& p = e[placed.reversed ? e.size() - 1 - i : i];
        if (ring.empty() || p.x != ring.back().x || p.y != ring.back().y) ring.push_back(p);
      }
    }
    rings.push_back(std::move(ring));
  }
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

bool EdgePath(Cursor& c, std::vector<PointList>& rings) {
  long long count = 0;
  if (!c.Count(93, count, c.Left())) return false;
  std::vector<PointList> edges;
  for (long long e = 0; e < count; ++e) {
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
    if (!edge.empty()) edges.push_back(std::move(edge));
  }
  JoinEdges(edges, rings);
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
    std::vector<PointList> rings;
    if ((static_cast<long long>(flags) & kPolylinePath) != 0) {
      rings.emplace_back();
      if (!PolylinePath(c, rings.back())) return false;
    } else if (!EdgePath(c, rings)) {
      return false;
    }
    long long sources = 0;
    if (c.Next(97) && !c.Count(97, sources, c.Left())) return false;
    for (PointList& ring : rings) {
      // A ring ends where it started.
      while (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y)
        ring.pop_back();
      bool finite = std::all_of(ring.begin(), ring.end(),
                                [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
      if (!finite) return c.Fail("boundary has a point that is not a number");
      if (ring.size() >= 3) hatch.rings.push_back(std::move(ring));
    }
  }
  return true;
}

}  // namespace rasqethost

#include "standin/drawing/bands.h"

#include <algorithm>
#include <cmath>

namespace rasqethost {
namespace {

struct Piece {
  Point a, b;            // from and to
  double ha, hb;         // half widths at a and b
  Point n;               // unit normal to the left
  Point aL, aR, bL, bR;  // corners left and right of a and b
};

Point Along(Point p, Point v, double k) {
  return {p.x + v.x * k, p.y + v.y * k};
}

double Gap(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Where the line through p0 and p1 crosses the line through v along c; false when they are
// (nearly) parallel.
bool Cross(Point p0, Point p1, Point v, Point c, Point& at) {
  double dx = p1.x - p0.x, dy = p1.y - p0.y;
  double den = dx * c.y - dy * c.x;
  if (!(std::fabs(den) > 1e-12 * std::hypot(dx, dy) * std::hypot(c.x, c.y))) return false;
  double s = ((v.x - p0.x) * c.y - (v.y - p0.y) * c.x) / den;
  at = Along(p0, {dx, dy}, s);
  return true;
}

// Cuts the end of p and the start of q, which meet at a vertex, along the line through it
// that halves the angle between them; where that would reach further than the mitre limit
// (or the segments turn right back) both stay square and the gap between them is filled.
void Join(Piece& p, Piece& q, std::vector<Point>& gaps) {
  const Point v = p.b;
  const Point cut = {p.n.x + q.n.x, p.n.y + q.n.y};
  const double reach = kMitreLimit * std::max(p.hb, q.ha) * (1 + 1e-9);
  Point pL, pR, qL, qR;
  bool mitred = std::hypot(cut.x, cut.y) > 1e-9 && Cross(p.aL, p.bL, v, cut, pL) &&
                Cross(p.aR, p.bR, v, cut, pR) && Cross(q.aL, q.bL, v, cut, qL) &&
                Cross(q.aR, q.bR, v, cut, qR);
  for (Point corner : {pL, pR, qL, qR}) {
    if (mitred && Gap(corner, v) > reach) mitred = false;
  }
  if (mitred) {
    p.bL = pL, p.bR = pR, q.aL = qL, q.aR = qR;
    return;
  }
  for (Point corner : {v, p.bL, q.aL, v, v, p.bR, q.aR, v}) gaps.push_back(corner);
}

}  // namespace

bool IsBand(const Entity& entity) {
  return (entity.type == kPolyline || entity.type == kAnnotation) && entity.widthStyle != kPenWidth;
}

size_t BandVertexCount(const Entity& entity) {
  return entity.widthStyle == kTaperedBand ? entity.points.size() / 2 : entity.points.size();
}

std::vector<Point> BandQuads(const Entity& entity) {
  std::vector<Point> quads;
  if (!IsBand(entity)) return quads;
  const size_t n = BandVertexCount(entity);
  if (n < 2) return quads;
  const Point* v = entity.points.data();
  std::vector<Piece> pieces;
  const size_t segments = entity.closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    Point a = v[i], b = v[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length)) continue;
    Point widths = entity.widthStyle == kTaperedBand ? v[n + i] : Point{entity.width, entity.width};
    Piece p;
    p.a = a, p.b = b;
    p.ha = widths.x / 2, p.hb = widths.y / 2;
    p.n = {-dy / length, dx / length};
    p.aL = Along(a, p.n, p.ha), p.aR = Along(a, p.n, -p.ha);
    p.bL = Along(b, p.n, p.hb), p.bR = Along(b, p.n, -p.hb);
    pieces.push_back(p);
  }
  if (pieces.empty()) return quads;
  // Segments of no length are left out, so each piece starts where the one before ends.
  std::vector<Point> gaps;
  for (size_t k = 0; k + 1 < pieces.size(); ++k) Join(pieces[k], pieces[k + 1], gaps);
  if (entity.closed && pieces.size() > 1) Join(pieces.back(), pieces.front(), gaps);
  quads.reserve(4 * pieces.size() + gaps.size());
  for (const Piece& p : pieces) {
    for (Point corner : {p.aL, p.bL, p.bR, p.aR}) quads.push_back(corner);
  }
  quads.insert(quads.end(), gaps.begin(), gaps.end());
  return quads;
}

}  // namespace rasqethost

/*
 * Checks entities read from outside and works out their extents, with float boxes rounded outwards
 * and lookups of layers and line styles. Bounds grows point by point. EntityBounds feeds it an
 * entity's points, a circle's corners, an arc's end points and axis extremes, or a band's outline
 * quads. OutwardBox turns the double bounds into floats that still enclose them. EntityProblem
 * reports the first fault it finds, or an empty string when the entity is usable.
 */
#include "standin/drawing/drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "standin/drawing/bands.h"

namespace rasqethost {
namespace {

constexpr double kPi = 3.14159265358979323846;

bool Finite(Point p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// True if the angle (degrees) lies on the counter-clockwise sweep from start to end.
bool OnSweep(double angle, double start, double end) {
  // Maps any angle into [0, 360): fmod keeps the sign, so -90 becomes 270.
  auto normal = [](double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
  };
  double sweep = normal(end - start);
  // Equal start and end angles count as a full circle. For example, start 350 and end 10 give a
  // sweep of 20, and angle 0 gives normal(-350) = 10, which lies on it.
  if (sweep == 0) sweep = 360;
  return normal(angle - start) <= sweep;
}

// The largest float at most v, and the smallest at least v (infinite beyond the floats).
float FloatDown(double v) {
  // Above the largest float this clamps to that float rather than infinity, so the result never
  // exceeds v.
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  const float f = static_cast<float>(v);
  // The cast rounds to nearest and may land above v; nextafter then steps one float down.
  return f > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

}  // namespace

float FloatAtLeast(double v) {
  // Rounding -v down and negating it rounds v up.
  return -FloatDown(-v);
}

FloatBox OutwardBox(const Bounds& bounds) {
  if (bounds.empty) {
    // NaN edges make FloatBox::IsEmpty true, since every comparison with NaN fails.
    const float none = std::numeric_limits<float>::quiet_NaN();
    return {none, none, none, none};
  }
  return {FloatDown(bounds.x0), FloatDown(bounds.y0), FloatAtLeast(bounds.x1),
          FloatAtLeast(bounds.y1)};
}

void Bounds::Add(Point p) {
  // The first point sets both corners, so the zero defaults never enter the bounds.
  if (empty) {
    x0 = x1 = p.x;
    y0 = y1 = p.y;
    empty = false;
    return;
  }
  x0 = std::min(x0, p.x);
  y0 = std::min(y0, p.y);
  x1 = std::max(x1, p.x);
  y1 = std::max(y1, p.y);
}

void Bounds::Add(const Bounds& other) {
  if (other.empty) return;
  // Both corners suffice, because they are the other bounds' minimum and maximum.
  Add(Point{other.x0, other.y0});
  Add(Point{other.x1, other.y1});
}

int Drawing::LayerIndex(const std::string& name) {
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].name == name) return static_cast<int>(i);
  }
  layers.push_back(Layer{name, false});
  return static_cast<int>(layers.size() - 1);
}

const LineStyle& Drawing::StyleOf(const Entity& entity) const {
  // Falls back to the first style, which Drawing starts with.
  return entity.lineStyle < lineStyles.size() ? lineStyles[entity.lineStyle] : lineStyles.front();
}

Entity MakeArc(int type, Point centre, double radius, double start, double end) {
  Entity entity;
  entity.type = static_cast<uint8_t>(type);
  entity.radius = radius;
  entity.points = {centre};
  // An arc keeps its start and end angles as the x and y of a second point.
  if (type == kArc) entity.points.push_back(Point{start, end});
  return entity;
}

Bounds EntityBounds(const Entity& entity) {
  Bounds bounds;
  const Point c = entity.Centre();
  double r = entity.radius;
  switch (entity.type) {
    case kCircle:
      bounds.Add(Point{c.x - r, c.y - r});
      bounds.Add(Point{c.x + r, c.y + r});
      break;
    case kArc: {
      auto at = [&](double degrees) {
        double a = degrees * kPi / 180;
        return Point{c.x + r * std::cos(a), c.y + r * std::sin(a)};
      };
      bounds.Add(at(entity.StartAngle()));
      bounds.Add(at(entity.EndAngle()));
      // An arc's extremes lie at its ends or at an axis it crosses. An arc from 45 to 135 degrees
      // adds its top point at 90.
      for (double axis : {0.0, 90.0, 180.0, 270.0}) {
        if (OnSweep(axis, entity.StartAngle(), entity.EndAngle())) bounds.Add(at(axis));
      }
      break;
    }
    default: {
      size_t vertices = entity.points.size();
      if (IsBand(entity)) {
        for (const Point& p : BandQuads(entity)) bounds.Add(p);
        // With no quads, only the vertices are used, not the width pairs stored after them.
        if (!bounds.empty) break;
        vertices = BandVertexCount(entity);
      }
      for (size_t i = 0; i < vertices; ++i) bounds.Add(entity.points[i]);
    }
  }
  return bounds;
}

std::string EntityProblem(const Entity& entity) {
  size_t needed = 0;
  switch (entity.type) {
    case kLine:
      needed = 2;
      break;
    case kPolyline:
    case kAnnotation:
      needed = 2;
      break;
    case kSolid:
      needed = 3;
      break;
    case kPoint:
    case kReferenceMark:
      needed = 1;
      break;
    case kCircle:
    case kArc:
      // A circle needs exactly one point and an arc exactly two.
      if (entity.points.size() != (entity.type == kArc ? 2u : 1u) || !Finite(entity.Centre()) ||
          !std::isfinite(entity.radius) || entity.radius <= 0) {
        return "needs a centre and a positive radius";
      }
      if (!std::isfinite(entity.StartAngle()) || !std::isfinite(entity.EndAngle())) {
        return "has an angle that is not a number";
      }
      return "";
    default:
      return "has an unknown type";
  }
  if (entity.type == kPolyline || entity.type == kAnnotation) {
    if (entity.widthStyle > kTaperedBand) return "has an unknown width style";
    if (entity.widthStyle == kTaperedBand) {
      if (entity.points.size() % 2 != 0) return "has a width for some vertices only";
      // Each vertex has a width pair after it, so a two-vertex tapered band needs four points.
      needed *= 2;
      for (size_t i = BandVertexCount(entity); i < entity.points.size(); ++i) {
        const Point& w = entity.points[i];
        // Written negated so that NaN widths fail as well.
        if (!(w.x >= 0 && w.y >= 0 && std::isfinite(w.x) && std::isfinite(w.y)))
          return "has a bad width";
      }
    }
  }
  if (entity.points.size() < needed) return "has too few points";
  for (const Point& p : entity.points) {
    if (!Finite(p)) return "has a coordinate that is not a number";
  }
  if (!std::isfinite(entity.width) || entity.width < 0) return "has a bad width";
  return "";
}

}  // namespace rasqethost

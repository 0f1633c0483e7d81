#include "standin/drawing/entityrenderer.h"

#include <standin/selectedtools.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "standin/drawing/bands.h"
#include "standin/drawing/curves.h"

namespace rasqethost {
namespace {

POINT ToPixel(const ViewMapping& view, Point p) {
  DevicePoint d = view.ToDevice(p);
  return {PixelOf(d.x), PixelOf(d.y)};
}

// Pen width in pixels for a width in drawing units.
int PenWidth(const ViewMapping& view, double width) {
  if (width <= 0) return 1;
  double pixels = width * (std::fabs(view.ScaleX()) + std::fabs(view.ScaleY())) / 2;
  return static_cast<int>(std::clamp(std::lround(pixels), 1L, 1000L));
}

// A solid pen of the entity's colour, and a brush of the same colour for filled entities.
class Tools : public standin::SelectedTools {
 public:
  Tools(HDC dc, int width, COLORREF colour, bool filled)
      : SelectedTools(dc, PS_SOLID, width, colour, filled, colour) {}
};

// GDI takes coordinates well inside 32 bits; PixelOf keeps them within 2^28.
constexpr double kDeviceLimit = 1 << 27;

bool InsideDevice(DevicePoint p) {
  return std::fabs(p.x) < kDeviceLimit && std::fabs(p.y) < kDeviceLimit;
}

struct DeviceBox {
  double x0, y0, x1, y1;
};

constexpr DeviceBox kWholeDevice = {-kDeviceLimit, -kDeviceLimit, kDeviceLimit, kDeviceLimit};

// The parameters t0 to t1 of the part of the segment a-b inside the box, or false when no part
// is (Liang and Barsky's clipping).
bool ClipParameters(DevicePoint a, DevicePoint b, const DeviceBox& box, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

// The part of the segment a-b that lies within the device's coordinates, or false when none
// does: clipped rather than each coordinate clamped, so that a line whose far end lies beyond
// them keeps its direction.
bool ClipToDevice(DevicePoint& a, DevicePoint& b) {
  double t0, t1;
  if (!ClipParameters(a, b, kWholeDevice, t0, t1)) return false;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const DevicePoint start = a;
  a = {start.x + t0 * dx, start.y + t0 * dy};
  b = {start.x + t1 * dx, start.y + t1 * dy};
  return true;
}

// Lines through the points, each segment clipped to the device's coordinates; for a line
// some point of which lies beyond them.
void ClippedPolyline(HDC dc, const std::vector<DevicePoint>& points, bool closed) {
  const size_t count = points.size();
  const size_t segments = closed && count > 2 ? count : count - (count > 0 ? 1 : 0);
  for (size_t i = 0; i < segments; ++i) {
    DevicePoint a = points[i], b = points[(i + 1) % count];
    if (!ClipToDevice(a, b)) continue;
    MoveToEx(dc, PixelOf(a.x), PixelOf(a.y), nullptr);
    LineTo(dc, PixelOf(b.x), PixelOf(b.y));
  }
}

void Dot(HDC dc, POINT p) {
  MoveToEx(dc, p.x, p.y, nullptr);
  LineTo(dc, p.x + 1, p.y);
}

// A dashed line: the pattern in drawing units laid along the world path, so that the view alone
// decides where dashes fall on the picture, whatever band or section of it is drawn. Only the
// part of each segment over the bitmap is walked, the pattern's phase carried past the rest.
class PatternStroke {
 public:
  PatternStroke(HDC device, const ViewMapping& mapping, const std::vector<double>& elements,
                int pen)
      : dc(device), view(mapping), pattern(elements) {
    for (double element : pattern) period += std::fabs(element);
    visible = kWholeDevice;
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP info = {};
    if (bitmap != nullptr && GetObject(bitmap, sizeof info, &info) == sizeof info) {
      const double margin = pen + 2;
      visible = {-margin, -margin, info.bmWidth + margin, info.bmHeight + margin};
    }
  }

  void Restart() { phase = 0; }

  // The visible part of a segment spans at most a few bitmap widths, and the pattern's
  // longest element at least a pixel; beyond this something is amiss.
  static constexpr double kMostCycles = 1 << 20;

  void Segment(Point a, Point b) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0)) return;
    const DevicePoint da = view.ToDevice(a), db = view.ToDevice(b);
    double t0, t1;
    if (ClipParameters(da, db, visible, t0, t1)) {
      const double v0 = t0 * length, v1 = t1 * length;
      auto at = [&](double s) {
        const double t = s / length;
        return DevicePoint{da.x + (db.x - da.x) * t, da.y + (db.y - da.y) * t};
      };
      // Cycles are counted from the segment's start, not from where the bitmap begins.
      const double first = std::floor((phase + v0) / period);
      const double cycles = std::min(std::ceil((v1 - v0) / period) + 1, kMostCycles);
      for (double k = 0; k <= cycles; k += 1) {
        double start = (first + k) * period - phase;
        for (double element : pattern) {
          const double end = start + std::fabs(element);
          if (element > 0 && end > v0 && start < v1) {
            Line(at(std::max(start, v0)), at(std::min(end, v1)));
          } else if (element == 0 && start >= v0 && start <= v1) {
            Line(at(start), at(start));
          }
          start = end;
        }
      }
    }
    phase = std::fmod(phase + length, period);
  }

 private:
  void Line(DevicePoint from, DevicePoint to) {
    const POINT a = {PixelOf(from.x), PixelOf(from.y)}, b = {PixelOf(to.x), PixelOf(to.y)};
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    Dot(dc, b);
  }

  HDC dc;
  const ViewMapping& view;
  const std::vector<double>& pattern;
  double period = 0;
  double phase = 0;
  DeviceBox visible;
};

// Whether the pattern shows at the view's scale: not when even its longest element would be
// finer than a pixel.
bool PatternShows(const std::vector<double>& pattern, const ViewMapping& view) {
  double longest = 0;
  for (double element : pattern) longest = std::max(longest, std::fabs(element));
  return longest * (std::fabs(view.ScaleX()) + std::fabs(view.ScaleY())) / 2 >= 1;
}

// Polyline vertices where the path turns further than this start the pattern again; the
// pieces of a flattened arc turn far less.
constexpr double kCornerCosine = 0.98480775301220806;  // cos 10 degrees

bool IsCorner(Point before, Point at, Point after) {
  const double ax = at.x - before.x, ay = at.y - before.y;
  const double bx = after.x - at.x, by = after.y - at.y;
  const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
  return lengths > 0 && (ax * bx + ay * by) < kCornerCosine * lengths;
}

// The entity's path in drawing units, as the pattern runs along it: a line's or polyline's
// vertices (a closed one back to its first), a circle or arc flattened counter-clockwise.
PointList PatternPath(const Entity& entity) {
  if (entity.type != kCircle && entity.type != kArc) {
    PointList path = entity.points;
    if (entity.closed && path.size() > 2) path.push_back(path.front());
    return path;
  }
  double start = 0, end = 2 * kPi;
  if (entity.type == kArc) {
    start = entity.StartAngle() * kPi / 180;
    end = entity.EndAngle() * kPi / 180;
    while (end <= start) end += 2 * kPi;
  }
  PointList path;
  AddArc(path, entity.Centre(), entity.radius, start, end, false);
  return path;
}

void StrokePattern(HDC dc, const Entity& entity, const ViewMapping& view, const LineStyle& style,
                   int pen) {
  const PointList path = PatternPath(entity);
  PatternStroke stroke(dc, view, style.pattern, pen);
  for (size_t i = 1; i < path.size(); ++i) {
    if (style.restartAtCorners && i > 1 && IsCorner(path[i - 2], path[i - 1], path[i])) {
      stroke.Restart();
    }
    stroke.Segment(path[i - 1], path[i]);
  }
}

// Fills each piece of a band on its own, so that where they overlap they stay filled, its
// corners at the nearest pixel corners (a fill takes the pixels whose centres lie inside),
// so that neighbouring pieces share their edges exactly.
void FillBand(HDC dc, const Entity& entity, const ViewMapping& view, COLORREF colour) {
  std::vector<Point> quads = BandQuads(entity);
  standin::SelectedTools brush(dc, PS_NULL, 0, colour, true, colour);
  for (size_t q = 0; q + 4 <= quads.size(); q += 4) {
    POINT corners[4];
    for (size_t k = 0; k < 4; ++k) {
      DevicePoint d = view.ToDevice(quads[q + k]);
      corners[k] = {PixelOf(d.x + 0.5), PixelOf(d.y + 0.5)};
    }
    Polygon(dc, corners, 4);
  }
}

// The entity's points on the device and as pixels, in lists kept from one entity to the next
// (a drawing of a million entities then allocates nothing for each); a list that grew large
// for one long polyline is given back afterwards.
class ScratchPoints {
 public:
  ScratchPoints(const Entity& entity, const ViewMapping& view)
      : device(DeviceList()), points(PixelList()) {
    device.clear();
    points.clear();
    device.reserve(entity.points.size());
    points.reserve(entity.points.size() + 1);  // room for a closed outline's first point again
    for (const Point& p : entity.points) {
      const DevicePoint d = view.ToDevice(p);
      device.push_back(d);
      points.push_back({PixelOf(d.x), PixelOf(d.y)});
    }
  }
  ~ScratchPoints() {
    if (device.capacity() > kKept) std::vector<DevicePoint>().swap(device);
    if (points.capacity() > kKept) std::vector<POINT>().swap(points);
  }
  ScratchPoints(const ScratchPoints&) = delete;
  ScratchPoints& operator=(const ScratchPoints&) = delete;

  std::vector<DevicePoint>& device;
  std::vector<POINT>& points;

 private:
  static constexpr size_t kKept = 4096;
  static std::vector<DevicePoint>& DeviceList() {
    static thread_local std::vector<DevicePoint> list;
    return list;
  }
  static std::vector<POINT>& PixelList() {
    static thread_local std::vector<POINT> list;
    return list;
  }
};

}  // namespace

int LineweightPixels(int lineweight) {
  return std::max(1, static_cast<int>(std::lround(lineweight / 100.0 * 96 / 25.4)));
}

void RenderEntity(HDC dc, const Entity& entity, const ViewMapping& view, COLORREF colour,
                  const LineStyle& style, bool lineweights) {
  if (!view.IsValid()) return;
  // A pen of the entity's width or of its lineweight, whichever is wider.
  const int pen =
      std::max(PenWidth(view, entity.width), lineweights ? LineweightPixels(style.lineweight) : 1);
  const bool dashed = !style.pattern.empty() && !IsBand(entity) &&
                      PatternShows(style.pattern, view) &&
                      (entity.type == kLine || entity.type == kPolyline ||
                       entity.type == kAnnotation || entity.type == kCircle || entity.type == kArc);
  if (dashed) {
    Tools tools(dc, pen, colour, false);
    StrokePattern(dc, entity, view, style, pen);
    return;
  }
  ScratchPoints scratch(entity, view);
  std::vector<POINT>& points = scratch.points;
  switch (entity.type) {
    case kLine:
    case kPolyline:
    case kAnnotation: {
      int linePen = pen;
      if (IsBand(entity)) {
        // The band, then the vertices joined by a line, so that no band is thinner than one.
        FillBand(dc, entity, view, colour);
        points.resize(BandVertexCount(entity));
        linePen = 1;
      }
      Tools tools(dc, linePen, colour, false);
      std::vector<DevicePoint>& device = scratch.device;
      device.resize(points.size());
      if (!std::all_of(device.begin(), device.end(), InsideDevice)) {
        ClippedPolyline(dc, device, entity.closed);
        break;
      }
      if (entity.closed && points.size() > 2) points.push_back(points.front());
      Polyline(dc, points.data(), static_cast<int>(points.size()));
      // LineTo leaves out the last point; an open line's end belongs to it.
      if (!entity.closed) Dot(dc, points.back());
      break;
    }
    case kSolid: {
      if (!entity.closed) {
        Tools tools(dc, 1, colour, true);
        Polygon(dc, points.data(), static_cast<int>(points.size()));
        break;
      }
      // A fill of rings: one even-odd polygon that goes back to the first ring's start after
      // every ring, so that the edges between rings run there and back and cancel out; then
      // each ring's outline without those edges, as a solid's outline is drawn.
      std::vector<POINT> fill;
      std::vector<std::pair<size_t, size_t>> rings;  // first point and count
      for (size_t start = 0; start < points.size();) {
        size_t end = start + 1;
        while (end < points.size() && !(entity.points[end].x == entity.points[start].x &&
                                        entity.points[end].y == entity.points[start].y))
          ++end;
        size_t count = std::min(end + 1, points.size()) - start;
        rings.emplace_back(start, count);
        fill.insert(fill.end(), points.begin() + static_cast<std::ptrdiff_t>(start),
                    points.begin() + static_cast<std::ptrdiff_t>(start + count));
        if (start > 0) fill.push_back(points.front());
        start = end + 1;
      }
      {
        standin::SelectedTools brush(dc, PS_NULL, 0, colour, true, colour);
        Polygon(dc, fill.data(), static_cast<int>(fill.size()));
      }
      Tools tools(dc, 1, colour, false);
      for (const auto& [start, count] : rings) {
        Polyline(dc, points.data() + start, static_cast<int>(count));
      }
      break;
    }
    case kPoint: {
      Tools tools(dc, PenWidth(view, entity.width), colour, false);
      Dot(dc, points[0]);
      break;
    }
    case kReferenceMark: {
      Tools tools(dc, 1, colour, false);
      POINT c = points[0];
      MoveToEx(dc, c.x - 3, c.y, nullptr);
      LineTo(dc, c.x + 4, c.y);
      MoveToEx(dc, c.x, c.y - 3, nullptr);
      LineTo(dc, c.x, c.y + 4);
      break;
    }
    case kCircle:
    case kArc: {
      Tools tools(dc, pen, colour, false);
      DevicePoint c = view.ToDevice(entity.Centre());
      double rx = entity.radius * std::fabs(view.ScaleX());
      double ry = entity.radius * std::fabs(view.ScaleY());
      int left = PixelOf(c.x - rx), right = PixelOf(c.x + rx) + 1;
      int top = PixelOf(c.y - ry), bottom = PixelOf(c.y + ry) + 1;
      if (entity.type == kCircle) {
        Ellipse(dc, left, top, right, bottom);
        break;
      }
      auto ray = [&](double degrees) {
        double a = degrees * kPi / 180;
        return ToPixel(view, Point{entity.Centre().x + entity.radius * std::cos(a),
                                   entity.Centre().y + entity.radius * std::sin(a)});
      };
      POINT start = ray(entity.StartAngle()), end = ray(entity.EndAngle());
      Arc(dc, left, top, right, bottom, start.x, start.y, end.x, end.y);
      break;
    }
    default:
      break;
  }
}

}  // namespace rasqethost

#include "standin/dxf/dxfentities.h"

#include <algorithm>
#include <cmath>

#include "standin/drawing/bands.h"
#include "standin/drawing/curves.h"
#include "standin/drawing/textstrokes.h"
#include "standin/dxf/hatchpaths.h"

namespace rasqethost {
namespace {

Entity Shape(int type, PointList points, bool closed = false, double width = 0) {
  Entity entity;
  entity.type = static_cast<uint8_t>(type);
  entity.points = std::move(points);
  entity.closed = closed;
  entity.width = width;
  return entity;
}

struct Vector3 {
  double x = 0, y = 0, z = 0;
};

Vector3 Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Normalised(Vector3 v) {
  double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

// The extrusion direction (groups 210, 220 and 230) as a unit vector; +z when the file
// gives none, or none of any length.
bool Extrusion(const RecordFields& f, Vector3& n) {
  n = {0, 0, 1};
  Vector3 given = n;
  if (!f.Get(210, given.x) || !f.Get(220, given.y) || !f.Get(230, given.z)) return false;
  double length = std::sqrt(given.x * given.x + given.y * given.y + given.z * given.z);
  if (length > 0 && std::isfinite(length)) n = Normalised(given);
  return true;
}

bool IsUp(Vector3 n) {
  return n.x == 0 && n.y == 0 && n.z == 1;
}

// The object coordinate system's x and y axes for an extrusion direction, by the arbitrary
// axis algorithm of the DXF reference: x is the world's y axis (when the extrusion is within
// 1/64 of the z axis) or z axis crossed with the extrusion, y the extrusion crossed with x.
void ArbitraryAxes(Vector3 n, Vector3& ax, Vector3& ay) {
  constexpr double kNearZ = 1.0 / 64;
  bool nearZ = std::fabs(n.x) < kNearZ && std::fabs(n.y) < kNearZ;
  ax = Normalised(Cross(nearZ ? Vector3{0, 1, 0} : Vector3{0, 0, 1}, n));
  ay = Normalised(Cross(n, ax));
}

// The map of a plane's own x and y onto the world's x and y, seen from above: the plane
// through origin with the axes ax and ay.
Transform PlanView(Vector3 ax, Vector3 ay, Vector3 origin) {
  return {ax.x, ax.y, ay.x, ay.y, origin.x, origin.y};
}

// The x, y pairs of groups xCode and xCode + 10 in order, with each vertex's bulge (group
// 42 after its x) when bulges is given, and its start and end widths (groups 40 and 41,
// else 0) when widths is given.
bool Vertices(const DxfRecord& record, DxfErrors& errors, int xCode, std::vector<Point>& points,
              std::vector<double>* bulges, std::vector<Point>* widths = nullptr) {
  for (const DxfGroup& g : record.groups) {
    double value;
    if (g.code == xCode) {
      if (!errors.Double(g, value)) return false;
      points.push_back(Point{value, std::nan("")});
      if (bulges != nullptr) bulges->push_back(0);
      if (widths != nullptr) widths->push_back(Point{0, 0});
    } else if (g.code == xCode + 10 && !points.empty()) {
      if (!errors.Double(g, value)) return false;
      points.back().y = value;
    } else if (g.code == 42 && bulges != nullptr && !bulges->empty()) {
      if (!errors.Double(g, bulges->back())) return false;
    } else if ((g.code == 40 || g.code == 41) && widths != nullptr && !widths->empty()) {
      if (!errors.Double(g, g.code == 40 ? widths->back().x : widths->back().y)) return false;
    }
  }
  for (const Point& p : points) {
    if (!std::isfinite(p.y)) {
      return errors.Fail(record.line, record.kind + " has a vertex without its group " +
                                          std::to_string(xCode + 10));
    }
  }
  return true;
}

// Vertices joined by straight or bulged segments. With widths (the start and end width of
// each vertex's segment), pieceWidths gets those of every piece of the path, a bulge's
// pieces sharing its segment's change of width evenly; an open path's last point has none
// and gets (0, 0).
PointList BulgedPath(const std::vector<Point>& points, const std::vector<double>& bulges,
                     bool closed, const std::vector<Point>* widths = nullptr,
                     PointList* pieceWidths = nullptr) {
  PointList path;
  if (points.empty()) return path;
  path.push_back(points[0]);
  size_t segments = closed ? points.size() : points.size() - 1;
  for (size_t i = 0; i < segments; ++i) {
    Point next = points[(i + 1) % points.size()];
    size_t before = path.size();
    AddBulgedSegment(path, points[i], next, i < bulges.size() ? bulges[i] : 0);
    if (widths == nullptr) continue;
    double pieces = static_cast<double>(path.size() - before), start = (*widths)[i].x;
    double change = (*widths)[i].y - start;
    for (size_t k = 0; k < path.size() - before; ++k) {
      pieceWidths->push_back({start + change * static_cast<double>(k) / pieces,
                              k + 1 == path.size() - before
                                  ? (*widths)[i].y
                                  : start + change * static_cast<double>(k + 1) / pieces});
    }
  }
  // A closed path that came back to its start along a bulge ends on it: the polyline
  // closes itself.
  if (closed && path.size() > 1) path.pop_back();
  if (widths != nullptr && !closed) pieceWidths->push_back({0, 0});
  return path;
}

// A 2D polyline: its vertices joined by straight or bulged segments, drawn with the widths
// of its segments (start and end, for each vertex the segment that starts there) as a band,
// of one width where they all agree; thin when they are all 0.
Entity PolylineShape(const std::vector<Point>& points, const std::vector<double>& bulges,
                     std::vector<Point> widths, bool closed) {
  size_t segments = closed ? points.size() : points.size() - 1;
  double widest = 0;
  bool even = true;
  for (Point& w : widths) w = {std::fabs(w.x), std::fabs(w.y)};
  for (size_t i = 0; i < segments; ++i) {
    widest = std::max({widest, widths[i].x, widths[i].y});
    even = even && widths[i].x == widths[0].x && widths[i].y == widths[0].x;
  }
  if (widest == 0 || even) {
    Entity shape = Shape(kPolyline, BulgedPath(points, bulges, closed), closed, widest);
    if (widest > 0) shape.widthStyle = kBand;
    return shape;
  }
  PointList pieceWidths;
  PointList path = BulgedPath(points, bulges, closed, &widths, &pieceWidths);
  path.reserve(2 * path.size());
  for (const Point& w : pieceWidths) path.push_back(w);
  Entity shape = Shape(kPolyline, std::move(path), closed, widest);
  shape.widthStyle = kTaperedBand;
  return shape;
}

bool ReadLine(const RecordFields& f, std::vector<Entity>& out) {
  Point a, b;
  if (!f.PointAt(10, a, true) || !f.PointAt(11, b, true)) return false;
  out.push_back(Shape(kLine, {a, b}));
  return true;
}

bool ReadCircleOrArc(const DxfRecord& record, const RecordFields& f, std::vector<Entity>& out) {
  Point centre;
  double radius = std::nan(""), start = 0, end = 360;
  bool arc = record.kind == "ARC";
  if (!f.PointAt(10, centre, true) || !f.Get(40, radius)) return false;
  if (arc && (!f.Get(50, start) || !f.Get(51, end))) return false;
  // Some programs write a point as a circle without radius.
  if (radius == 0) {
    out.push_back(Shape(kPoint, {centre}));
    return true;
  }
  out.push_back(MakeArc(arc ? kArc : kCircle, centre, radius, start, end));
  return true;
}

// SOLID and TRACE list corners 1, 2, 4, 3 around the outline; 3DFACE lists them in order.
bool ReadFace(const DxfRecord& record, const RecordFields& f, std::vector<Entity>& out) {
  Point corners[4];
  for (int k = 0; k < 3; ++k) {
    if (!f.PointAt(10 + k, corners[k], true)) return false;
  }
  corners[3] = corners[2];  // a triangle leaves out its fourth corner
  if (f.Has(13) && !f.PointAt(13, corners[3], true)) return false;
  if (record.kind != "3DFACE") {
    out.push_back(Shape(kSolid, {corners[0], corners[1], corners[3], corners[2]}));
    return true;
  }
  // A face is drawn as its outline, without the edges flagged invisible.
  int hidden = 0;
  if (!f.Get(70, hidden)) return false;
  bool triangle = corners[3].x == corners[2].x && corners[3].y == corners[2].y;
  int edges = triangle ? 3 : 4;
  if ((hidden & (triangle ? 11 : 15)) == 0) {
    PointList outline = {corners[0], corners[1], corners[2]};
    if (!triangle) outline.push_back(corners[3]);
    out.push_back(Shape(kPolyline, std::move(outline), true));
    return true;
  }
  for (int e = 0; e < edges; ++e) {
    // A triangle's third edge is the fourth of the file's (its third, from corner 3 to
    // corner 4, has no length): it is hidden by flag 8.
    int bit = triangle && e == 2 ? 3 : e;
    if ((hidden >> bit & 1) == 0) {
      out.push_back(Shape(kLine, {corners[e], corners[(e + 1) % edges]}));
    }
  }
  return true;
}

// A constant width (group 43) other than 0 stands for every segment, whatever the
// vertices' own widths say, as CAD programs draw it.
bool ReadLwPolyline(const DxfRecord& record, DxfErrors& errors, const RecordFields& f,
                    std::vector<Entity>& out) {
  int flags = 0;
  double width = 0;
  std::vector<Point> points, widths;
  std::vector<double> bulges;
  if (!f.Get(70, flags) || !f.Get(43, width) ||
      !Vertices(record, errors, 10, points, &bulges, &widths))
    return false;
  bool closed = (flags & 1) != 0;
  if (points.empty()) return f.Fail("LWPOLYLINE has no vertices");
  if (points.size() == 1) {  // a single vertex draws a dot
    points.push_back(points[0]);
    widths.push_back(widths[0]);
  }
  if (width != 0) std::fill(widths.begin(), widths.end(), Point{width, width});
  out.push_back(PolylineShape(points, bulges, widths, closed));
  return true;
}

// The centre and the major axis are world points; the minor axis is the major one turned a
// quarter about the extrusion direction. Seen from above, all three lose their z.
bool ReadEllipse(const RecordFields& f, std::vector<Entity>& out) {
  Point centre, major;
  double ratio = std::nan(""), start = 0, end = 2 * kPi, majorZ = 0;
  Vector3 n;
  if (!f.PointAt(10, centre, true) || !f.PointAt(11, major, true) || !f.Get(31, majorZ) ||
      !f.Get(40, ratio) || !f.Get(41, start) || !f.Get(42, end) || !Extrusion(f, n))
    return false;
  if (!(ratio > 0 && ratio <= 1) || (major.x == 0 && major.y == 0 && majorZ == 0)) {
    return f.Fail("ELLIPSE needs a major axis and an axis ratio from 0 to 1");
  }
  if (!std::isfinite(start) || !std::isfinite(end)) return f.Fail("ELLIPSE has a bad parameter");
  Vector3 turned = Cross(n, Vector3{major.x, major.y, majorZ});
  Point minor = {turned.x * ratio, turned.y * ratio};
  start = std::fmod(start, 2 * kPi);
  end = std::fmod(end, 2 * kPi);
  if (end <= start) end += 2 * kPi;
  // A whole turn written a little beyond 2 pi (6.28318530717959, say) is left with next to
  // nothing once reduced: it is whole too.
  bool full =
      std::fabs(end - start - 2 * kPi) < 1e-12 || end - start > 2 * kPi || end - start < 1e-9;
  PointList points;
  AddEllipseArc(points, centre, major, minor, start, full ? start + 2 * kPi : end, false);
  if (full) points.pop_back();
  out.push_back(Shape(kPolyline, std::move(points), full));
  return true;
}

bool ReadSpline(const DxfRecord& record, DxfErrors& errors, const RecordFields& f,
                std::vector<Entity>& out) {
  SplineData spline;
  int flags = 0;
  if (!f.Get(70, flags) || !f.Get(71, spline.degree)) return false;
  spline.closed = (flags & 1) != 0;
  for (const DxfGroup& g : record.groups) {
    double value;
    if (g.code == 40 || g.code == 41) {
      if (!errors.Double(g, value)) return false;
      (g.code == 40 ? spline.knots : spline.weights).push_back(value);
    }
  }
  if (!Vertices(record, errors, 10, spline.control, nullptr) ||
      !Vertices(record, errors, 11, spline.fit, nullptr))
    return false;
  PointList points;
  std::string problem = AddSpline(points, spline);
  if (!problem.empty()) return f.Fail("SPLINE " + problem);
  if (points.size() == 1) points.push_back(points[0]);
  out.push_back(Shape(kPolyline, std::move(points)));
  return true;
}

void AddStrokes(const TextLayout& layout, std::vector<Entity>& out, size_t& unknownCharacters) {
  std::vector<PointList> strokes;
  unknownCharacters += AddTextStrokes(layout, strokes);
  for (PointList& stroke : strokes) out.push_back(Shape(kPolyline, std::move(stroke)));
}

// TEXT, and ATTRIB (the same with its vertical alignment in group 74).
bool ReadText(const DxfRecord& record, const RecordFields& f, std::vector<Entity>& out,
              size_t& unknownCharacters) {
  int flags = 0, generation = 0, horizontal = 0, vertical = 0;
  bool attribute = record.kind == "ATTRIB";
  if (!f.Get(70, flags) || !f.Get(71, generation) || !f.Get(72, horizontal) ||
      !f.Get(attribute ? 74 : 73, vertical))
    return false;
  if (attribute && (flags & 1) != 0) return true;  // an invisible attribute
  TextLayout layout;
  Point first, second;
  if (!f.PointAt(10, first, true) || !f.PointAt(11, second, false) || !f.Get(40, layout.height) ||
      !f.Get(50, layout.rotation) || !f.Get(41, layout.widthFactor) || !f.Get(51, layout.oblique))
    return false;
  const std::string* content = f.Text(1);
  if (content == nullptr || content->empty()) return true;
  layout.lines = {DecodeText(*content)};
  layout.backward = (generation & 2) != 0;
  layout.upsideDown = (generation & 4) != 0;
  bool hasSecond = f.Has(11);
  layout.anchor = (horizontal == 0 && vertical == 0) || !hasSecond ? first : second;
  static const TextBase kBases[] = {TextBase::kBaseLine, TextBase::kBottom, TextBase::kMiddle,
                                    TextBase::kTop};
  layout.base = kBases[std::clamp(vertical, 0, 3)];
  switch (horizontal) {
    case 1:
      layout.align = TextAlign::kCentre;
      break;
    case 2:
      layout.align = TextAlign::kRight;
      break;
    case 3:  // aligned: between the two points, height scaled with the width
    case 5:  // fit: between the two points at its own height
      if (hasSecond) {
        layout.anchor = first;
        layout.fitWidth = std::hypot(second.x - first.x, second.y - first.y);
        layout.fitHeight = horizontal == 3;
        layout.rotation = std::atan2(second.y - first.y, second.x - first.x) * 180 / kPi;
        layout.base = TextBase::kBaseLine;
      }
      break;
    case 4:  // middle: centred both ways
      layout.align = TextAlign::kCentre;
      layout.base = TextBase::kMiddle;
      break;
    default:
      break;
  }
  AddStrokes(layout, out, unknownCharacters);
  return true;
}

// The groups of an MTEXT that are its own: from a 101 marker on they describe an embedded
// object (columns, written by R2013 and later) whose 10, 11, 40, 41, 44 and 71 groups mean
// something else (its 11 is the insertion point again, not a direction).
DxfRecord MtextOwnGroups(const DxfRecord& record) {
  DxfRecord own;
  own.kind = record.kind;
  own.line = record.line;
  for (const DxfGroup& g : record.groups) {
    if (g.code == 101) break;
    own.groups.push_back(g);
  }
  return own;
}

// MTEXT stands at a world point, in the plane through it across its extrusion direction;
// its x axis is its direction (a world vector, groups 11, 21 and 31) when it has one, else
// its rotation (degrees) from the x axis of the plane's object coordinate system.
bool ReadMtext(const DxfRecord& whole, DxfErrors& errors, std::vector<Entity>& out,
               size_t& unknownCharacters) {
  const DxfRecord record = MtextOwnGroups(whole);
  RecordFields f(record, errors);
  TextLayout layout;
  int attachment = 1;
  double spacing = 1, directionZ = 0;
  Point direction;
  Vector3 n;
  if (!f.PointAt(10, layout.anchor, true) || !f.Get(40, layout.height) ||
      !f.Get(41, layout.wrapWidth) || !f.Get(71, attachment) || !f.Get(44, spacing) ||
      !f.Get(50, layout.rotation) || !f.PointAt(11, direction, false) || !f.Get(31, directionZ) ||
      !Extrusion(f, n))
    return false;
  bool hasDirection = f.Has(11) && (direction.x != 0 || direction.y != 0 || directionZ != 0);
  Transform plane;
  if (!IsUp(n)) {
    // Laid out at the origin unturned, then placed in its plane.
    Vector3 ax, ay, x;
    ArbitraryAxes(n, ax, ay);
    double r = layout.rotation * kPi / 180;
    x = {ax.x * std::cos(r) + ay.x * std::sin(r), ax.y * std::cos(r) + ay.y * std::sin(r),
         ax.z * std::cos(r) + ay.z * std::sin(r)};
    if (hasDirection) {
      // Only its part within the plane counts.
      Vector3 d = {direction.x, direction.y, directionZ};
      double along = d.x * n.x + d.y * n.y + d.z * n.z;
      Vector3 within = {d.x - n.x * along, d.y - n.y * along, d.z - n.z * along};
      if (std::sqrt(within.x * within.x + within.y * within.y + within.z * within.z) > 0)
        x = Normalised(within);
    }
    plane = PlanView(x, Cross(n, x), Vector3{layout.anchor.x, layout.anchor.y, 0});
    layout.anchor = Point{};
    layout.rotation = 0;
  } else if (hasDirection && (direction.x != 0 || direction.y != 0)) {
    layout.rotation = std::atan2(direction.y, direction.x) * 180 / kPi;
  }
  if (spacing > 0 && spacing <= 4) layout.lineSpacing *= spacing;
  // The content comes in pieces of 250 characters: the 3 groups, then the 1 group.
  std::string content;
  for (const DxfGroup& g : record.groups) {
    if (g.code == 3) content += g.value;
  }
  if (const std::string* last = f.Text(1)) content += *last;
  layout.lines = DecodeMtext(content);
  attachment = std::clamp(attachment, 1, 9) - 1;
  static const TextAlign kAligns[] = {TextAlign::kLeft, TextAlign::kCentre, TextAlign::kRight};
  static const TextBase kBases[] = {TextBase::kTop, TextBase::kMiddle, TextBase::kBottom};
  layout.align = kAligns[attachment % 3];
  layout.base = kBases[attachment / 3];
  size_t first = out.size();
  AddStrokes(layout, out, unknownCharacters);
  if (!plane.IsIdentity()) {
    for (size_t i = first; i < out.size(); ++i) out[i] = Transformed(out[i], plane);
  }
  return true;
}

bool ReadHatch(const DxfRecord& record, DxfErrors& errors, std::vector<Entity>& out) {
  HatchRings hatch;
  if (!ReadHatchRings(record, errors, hatch)) return false;
  if (hatch.rings.empty()) return true;
  if (hatch.solid) {
    PointList fill;
    for (const PointList& ring : hatch.rings) {
      for (const Point& p : ring) fill.push_back(p);
      fill.push_back(ring[0]);
    }
    out.push_back(Shape(kSolid, std::move(fill), true));
    return true;
  }
  // A pattern is drawn as its boundary.
  for (PointList& ring : hatch.rings) out.push_back(Shape(kPolyline, std::move(ring), true));
  return true;
}

}  // namespace

bool RecordFields::Has(int code) const {
  return Find(code) != nullptr;
}

const DxfGroup* RecordFields::Find(int code) const {
  for (const DxfGroup& g : record.groups) {
    if (g.code == code) return &g;
  }
  return nullptr;
}

bool RecordFields::Get(int code, double& value) const {
  const DxfGroup* g = Find(code);
  return g == nullptr || errors.Double(*g, value);
}

bool RecordFields::Get(int code, int& value) const {
  const DxfGroup* g = Find(code);
  return g == nullptr || errors.Integer(*g, value);
}

const std::string* RecordFields::Text(int code) const {
  const DxfGroup* g = Find(code);
  return g == nullptr ? nullptr : &g->value;
}

bool RecordFields::PointAt(int xCode, Point& point, bool required) const {
  const DxfGroup* x = Find(xCode);
  const DxfGroup* y = Find(xCode + 10);
  if (x == nullptr && y == nullptr && !required) return true;
  if (x == nullptr || y == nullptr) {
    return Fail(record.kind + " needs a point in groups " + std::to_string(xCode) + " and " +
                std::to_string(xCode + 10));
  }
  return errors.Double(*x, point.x) && errors.Double(*y, point.y);
}

bool IsSingleRecordKind(const std::string& kind) {
  static const char* const kKinds[] = {"LINE",  "POINT",  "CIRCLE",     "ARC",     "SOLID",
                                       "TRACE", "3DFACE", "LWPOLYLINE", "ELLIPSE", "SPLINE",
                                       "TEXT",  "ATTRIB", "MTEXT",      "HATCH"};
  return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

bool ObjectSystem(const DxfRecord& record, DxfErrors& errors, int elevationCode, Transform& ocs) {
  RecordFields f(record, errors);
  Vector3 n, ax, ay;
  double elevation = 0;
  if (!Extrusion(f, n) || !f.Get(elevationCode, elevation)) return false;
  ocs = Transform();
  if (IsUp(n)) return true;
  ArbitraryAxes(n, ax, ay);
  ocs = PlanView(ax, ay, Vector3{n.x * elevation, n.y * elevation, n.z * elevation});
  return true;
}

bool ParseEntity(const DxfRecord& record, DxfErrors& errors, std::vector<Entity>& out,
                 size_t& unknownCharacters) {
  RecordFields f(record, errors);
  const std::string& kind = record.kind;
  size_t first = out.size();
  // Planar kinds are in their object coordinate system at the elevation of this group; the
  // rest (0) in world coordinates.
  int elevation = 30;
  bool ok = true;
  if (kind == "LINE") {
    ok = ReadLine(f, out), elevation = 0;
  } else if (kind == "POINT") {
    Point p;
    ok = f.PointAt(10, p, true), elevation = 0;
    if (ok) out.push_back(Shape(kPoint, {p}));
  } else if (kind == "CIRCLE" || kind == "ARC") {
    ok = ReadCircleOrArc(record, f, out);
  } else if (kind == "SOLID" || kind == "TRACE" || kind == "3DFACE") {
    ok = ReadFace(record, f, out), elevation = kind != "3DFACE" ? 30 : 0;
  } else if (kind == "LWPOLYLINE") {
    ok = ReadLwPolyline(record, errors, f, out), elevation = 38;
  } else if (kind == "ELLIPSE") {
    ok = ReadEllipse(f, out), elevation = 0;
  } else if (kind == "SPLINE") {
    ok = ReadSpline(record, errors, f, out), elevation = 0;
  } else if (kind == "TEXT" || kind == "ATTRIB") {
    ok = ReadText(record, f, out, unknownCharacters);
  } else if (kind == "MTEXT") {
    ok = ReadMtext(record, errors, out, unknownCharacters), elevation = 0;
  } else if (kind == "HATCH") {
    ok = ReadHatch(record, errors, out);  // its elevation point comes first
  }
  if (!ok) return false;
  Transform ocs;
  if (elevation != 0 && !ObjectSystem(record, errors, elevation, ocs)) return false;
  if (!ocs.IsIdentity()) {
    for (size_t i = first; i < out.size(); ++i) out[i] = Transformed(out[i], ocs);
  }
  return true;
}

bool ParsePolyline(const DxfRecord& polyline, const std::vector<DxfRecord>& vertices,
                   DxfErrors& errors, std::vector<Entity>& out) {
  RecordFields f(polyline, errors);
  int flags = 0, rows = 0, columns = 0;
  double startWidth = 0, endWidth = 0;  // the vertices' own widths, when they have none
  if (!f.Get(70, flags) || !f.Get(40, startWidth) || !f.Get(41, endWidth) || !f.Get(71, rows) ||
      !f.Get(72, columns))
    return false;
  constexpr int kClosed = 1, kThreeD = 8, kMesh = 16, kMeshClosedN = 32, kFaces = 64;
  constexpr int kFitVertex = 8, kFrameVertex = 16, kFaceRecord = 128;
  std::vector<Point> points, widths;
  std::vector<double> bulges;
  std::vector<std::vector<int>> faces;
  for (const DxfRecord& vertex : vertices) {
    RecordFields v(vertex, errors);
    int vertexFlags = 0;
    Point p, w = {startWidth, endWidth};
    double bulge = 0;
    if (!v.Get(70, vertexFlags) || !v.Get(42, bulge) || !v.Get(40, w.x) || !v.Get(41, w.y))
      return false;
    if ((flags & kFaces) != 0 && (vertexFlags & kFaceRecord) != 0 && (vertexFlags & 64) == 0) {
      std::vector<int> face;
      for (int code = 71; code <= 74; ++code) {
        int index = 0;
        if (!v.Get(code, index)) return false;
        if (index != 0) face.push_back(index);
      }
      faces.push_back(face);
      continue;
    }
    if ((vertexFlags & kFrameVertex) != 0 && (vertexFlags & kFitVertex) == 0) continue;
    if (!v.PointAt(10, p, true)) return false;
    points.push_back(p);
    bulges.push_back(bulge);
    widths.push_back(w);
  }
  size_t first = out.size();
  if ((flags & kFaces) != 0) {
    // Face indices count from 1; a negative one hides the edge that starts there.
    for (const std::vector<int>& face : faces) {
      for (size_t k = 0; k < face.size(); ++k) {
        int from = face[k], to = face[(k + 1) % face.size()];
        size_t a = static_cast<size_t>(std::abs(from)), b = static_cast<size_t>(std::abs(to));
        if (from < 0 || a == 0 || b == 0 || a > points.size() || b > points.size()) continue;
        out.push_back(Shape(kLine, {points[a - 1], points[b - 1]}));
      }
    }
  } else if ((flags & kMesh) != 0) {
    if (rows < 1 || columns < 1 || static_cast<size_t>(rows) * columns != points.size()) {
      return f.Fail("POLYLINE mesh of " + std::to_string(rows) + " x " + std::to_string(columns) +
                    " has " + std::to_string(points.size()) + " vertices");
    }
    size_t m = static_cast<size_t>(rows), n = static_cast<size_t>(columns);
    for (size_t r = 0; r < m; ++r) {
      PointList row;
      for (size_t c = 0; c < n; ++c) row.push_back(points[r * n + c]);
      if (row.size() == 1) row.push_back(row[0]);
      out.push_back(Shape(kPolyline, std::move(row), (flags & kMeshClosedN) != 0 && n > 2));
    }
    for (size_t c = 0; c < n; ++c) {
      PointList column;
      for (size_t r = 0; r < m; ++r) column.push_back(points[r * n + c]);
      if (column.size() == 1) column.push_back(column[0]);
      out.push_back(Shape(kPolyline, std::move(column), (flags & kClosed) != 0 && m > 2));
    }
  } else {
    bool closed = (flags & kClosed) != 0;
    if (points.empty()) return f.Fail("POLYLINE has no vertices");
    if (points.size() == 1) {
      points.push_back(points[0]);
      widths.push_back(widths[0]);
    }
    // Widths belong to 2D polylines; a 3D one is thin.
    if ((flags & kThreeD) != 0) std::fill(widths.begin(), widths.end(), Point{0, 0});
    out.push_back(PolylineShape(points, bulges, widths, closed));
  }
  Transform ocs;
  if ((flags & (kThreeD | kMesh | kFaces)) == 0) {
    if (!ObjectSystem(polyline, errors, 30, ocs)) return false;
  }
  if (!ocs.IsIdentity()) {
    for (size_t i = first; i < out.size(); ++i) out[i] = Transformed(out[i], ocs);
  }
  return true;
}

Entity Transformed(const Entity& entity, const Transform& map) {
  Entity moved = entity;
  moved.width = entity.width * map.Scale();
  if (entity.type != kCircle && entity.type != kArc) {
    // A tapered band's widths, after its vertices, scale as its width does.
    size_t vertices = IsBand(entity) ? BandVertexCount(entity) : entity.points.size();
    for (size_t i = 0; i < moved.points.size(); ++i) {
      Point& p = moved.points[i];
      p = i < vertices ? map.Apply(p) : Point{p.x * map.Scale(), p.y * map.Scale()};
    }
    return moved;
  }
  double start = entity.StartAngle() * kPi / 180, end = entity.EndAngle() * kPi / 180;
  if (entity.type == kCircle) start = 0, end = 2 * kPi;
  if (end <= start) end += 2 * kPi * std::ceil((start - end) / (2 * kPi) + 1e-12);
  if (!map.KeepsCircles()) {
    // A circle that is stretched is an ellipse: drawn as a polyline.
    Point c = entity.Centre();
    double r = entity.radius;
    PointList points;
    AddEllipseArc(points, map.Apply(c), map.Turn({r, 0}), map.Turn({0, r}), start, end, false);
    bool closed = entity.type == kCircle;
    if (closed) points.pop_back();
    Entity shape = Shape(kPolyline, std::move(points), closed, moved.width);
    shape.layer = entity.layer;
    shape.colour = entity.colour;
    return shape;
  }
  moved.radius = entity.radius * map.Scale();
  moved.points[0] = map.Apply(entity.Centre());
  if (entity.type == kArc) {
    auto angleOf = [&](double a) {
      Point d = map.Turn({std::cos(a), std::sin(a)});
      return std::atan2(d.y, d.x) * 180 / kPi;
    };
    // A mirror turns the arc's direction: its ends change places.
    double newStart = angleOf(map.Mirrors() ? end : start);
    double newEnd = angleOf(map.Mirrors() ? start : end);
    moved.points[1] = {newStart, newEnd};
  }
  return moved;
}

}  // namespace rasqethost

// The drawing the stand-in host holds: layers and entities in drawing units, y upwards.
#ifndef RASQET_STANDIN_DRAWING_DRAWING_H
#define RASQET_STANDIN_DRAWING_DRAWING_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/entitytypes.h"
#include "standin/drawing/pointlist.h"

namespace rasqethost {

// The entity types are the codes the host reports to extensions, so that entities go to the
// module as they are.
enum EntityType : int {
  kLine = kEntityLine,
  kPolyline = kEntityPolyline,
  kCircle = kEntityCircle,
  kArc = kEntityArc,
  kSolid = kEntitySolid,
  kPoint = kEntityPoint,
  kAnnotation = kEntityAnnotation,        // an open or closed polyline, e.g. a north arrow
  kReferenceMark = kEntityReferenceMark,  // a point shown as a small cross
};

// How a polyline's width is drawn.
enum WidthStyle : uint8_t {
  kPenWidth,     // a pen of the width, round at the ends and joins
  kBand,         // a filled band of the width, as CAD programs draw wide polylines (bands.h)
  kTaperedBand,  // the same with a start and an end width for every segment (see points)
};

// Marks an entity's true colour (a COLORREF in the low 24 bits).
constexpr uint32_t kTrueColour = 0x01000000;

// How a line is stroked: its dash pattern and its lineweight. Entities share them through
// Drawing::lineStyles, as a drawing has few.
struct LineStyle {
  // In drawing units, already scaled: a dash > 0, a gap < 0, a dot 0; empty: continuous.
  std::vector<double> pattern;
  int lineweight = 0;  // hundredths of a millimetre
  // The pattern starts again at each corner of a polyline, else runs on through its vertices.
  bool restartAtCorners = false;

  bool operator==(const LineStyle& other) const {
    return pattern == other.pattern && lineweight == other.lineweight &&
           restartAtCorners == other.restartAtCorners;
  }
};

// Kept small (72 bytes, no allocation for a line): drawings of millions of entities are
// held whole.
struct Entity {
  uint8_t type = kLine;
  bool closed = false;             // polylines: closed; solids: a fill of rings (see points)
  uint8_t colour = 0;              // host palette index
  uint8_t widthStyle = kPenWidth;  // polylines
  int16_t layer = 0;               // the host tells extensions a layer in 16 bits
  uint16_t lineStyle = 0;          // index into Drawing::lineStyles
  // The host draws it instead of the palette entry colour (its nearest) while the palette
  // is its own; extensions see the index alone. 0: none.
  uint32_t trueColour = 0;
  double width = 0;   // in drawing units (for a tapered band the widest); 0 draws one pixel wide
  double radius = 0;  // circle and arc
  // line: 2; polylines: the vertices, and for a tapered band then for each vertex the start
  // and end widths (as x and y) of the segment that starts there; solid: 3 or 4 in outline
  // order, or when closed the rings of a fill one after another, each ending with its own
  // first point again; point and reference mark: 1; circle: the centre; arc: the centre,
  // then the start and end angles as x and y (degrees counter-clockwise from the x axis).
  PointList points;

  Point Centre() const { return points.empty() ? Point{} : points[0]; }
  double StartAngle() const { return points.size() > 1 ? points[1].x : 0; }
  double EndAngle() const { return points.size() > 1 ? points[1].y : 0; }
};

// A circle (start and end ignored) or an arc.
Entity MakeArc(int type, Point centre, double radius, double start, double end);

struct Layer {
  std::string name;
  bool hidden = false;
};

struct Bounds {
  bool empty = true;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void Add(Point p);
  void Add(const Bounds& other);
};

// Bounds held in floats, each edge rounded outwards, so that the box holds the bounds
// exactly: half the memory, to keep one for every entity of a large drawing. Empty bounds,
// and bounds that are not numbers, give a box whose edges are not numbers.
struct FloatBox {
  float x0, y0, x1, y1;
  bool IsEmpty() const { return !(x0 <= x1 && y0 <= y1); }
};

FloatBox OutwardBox(const Bounds& bounds);
// The smallest float at least v (infinite beyond the floats).
float FloatAtLeast(double v);

static_assert(sizeof(Entity) <= 72, "an entity of a large drawing is kept in 72 bytes");

struct Drawing {
  std::vector<Layer> layers;
  std::deque<Entity> entities;                     // a deque grows without copying what it holds
  int background = 15;                             // palette index of the drawing's background
  std::vector<LineStyle> lineStyles{LineStyle()};  // the first: continuous, thinnest

  // The layer's index, added (shown) if it is new.
  int LayerIndex(const std::string& name);
  // The entity's line style (the first for an index out of range).
  const LineStyle& StyleOf(const Entity& entity) const;
};

// The extents of one entity: its vertices, the exact bounds of a circle or arc, or those of
// a band's outline.
Bounds EntityBounds(const Entity& entity);

// Checks an entity read from outside; empty when it is usable, else what is wrong.
std::string EntityProblem(const Entity& entity);

}  // namespace rasqethost

#endif

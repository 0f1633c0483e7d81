// The drawable kinds of DXF entity that stand in one record, read into host entities
// before they get a layer and a colour: LINE, POINT, CIRCLE, ARC, SOLID, TRACE, 3DFACE,
// LWPOLYLINE (bulges as arcs, widths as bands), ELLIPSE, SPLINE, TEXT, ATTRIB, MTEXT and
// HATCH. Curves become polylines, text becomes its strokes, a solid hatch one fill of rings.
// Planar kinds are placed by their extrusion direction (their object coordinate system), so
// the entities are in world coordinates, seen from above.
#ifndef RASQET_STANDIN_DXF_DXFENTITIES_H
#define RASQET_STANDIN_DXF_DXFENTITIES_H

#include <cstddef>
#include <vector>

#include "standin/drawing/drawing.h"
#include "standin/drawing/transform.h"
#include "standin/dxf/dxfgroups.h"

namespace rasqethost {

// Whether ParseEntity knows the record's kind.
bool IsSingleRecordKind(const std::string& kind);

// Appends the record's entities; false (with the reason in errors) for a malformed one.
// unknownCharacters grows by the characters of text the font has no glyph for, drawn as '?'.
bool ParseEntity(const DxfRecord& record, DxfErrors& errors, std::vector<Entity>& out,
                 size_t& unknownCharacters);

// A POLYLINE with its VERTEX records: a 2D or 3D polyline (bulges as arcs), a polyface
// mesh (its faces as closed polylines) or a polygon mesh (its rows and columns).
bool ParsePolyline(const DxfRecord& polyline, const std::vector<DxfRecord>& vertices,
                   DxfErrors& errors, std::vector<Entity>& out);

// The map from a planar entity's own coordinate system (OCS) to the world seen from above:
// the axes the arbitrary axis algorithm of the DXF reference gives its extrusion direction
// (groups 210, 220, 230; +z when absent), at the elevation in group elevationCode, projected
// onto the world's x and y. Nothing for +z; a mirror in x for -z (as mirrored entities are
// written).
bool ObjectSystem(const DxfRecord& record, DxfErrors& errors, int elevationCode, Transform& ocs);

// An entity moved by an affine map: circles and arcs stay so when the map keeps circles,
// else they become polylines; widths scale by the square root of the map's area scale.
Entity Transformed(const Entity& entity, const Transform& map);

// Typed look-ups of one record's groups; the first group of a code counts.
class RecordFields {
 public:
  RecordFields(const DxfRecord& source, DxfErrors& errorLog) : record(source), errors(errorLog) {}
  bool Has(int code) const;
  bool Get(int code, double& value) const;  // left as it is when absent
  bool Get(int code, int& value) const;
  const std::string* Text(int code) const;
  // The point of groups xCode and xCode + 10; required ones are refused when absent.
  bool PointAt(int xCode, Point& point, bool required) const;
  bool Fail(const std::string& what) const { return errors.Fail(record.line, what); }

 private:
  const DxfGroup* Find(int code) const;
  const DxfRecord& record;
  DxfErrors& errors;
};

}  // namespace rasqethost

#endif

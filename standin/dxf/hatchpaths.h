// The boundary paths of a HATCH as closed rings of points: polyline paths (with bulges) and
// edge paths of lines, circular and elliptical arcs and splines, joined end to end into
// rings whatever their order and direction.
#ifndef RASQET_STANDIN_DXF_HATCHPATHS_H
#define RASQET_STANDIN_DXF_HATCHPATHS_H

#include <vector>

#include "standin/drawing/pointlist.h"
#include "standin/dxf/dxfgroups.h"

namespace rasqethost {

struct HatchRings {
  bool solid = false;            // a solid fill; else a pattern
  std::vector<PointList> rings;  // each of three points or more, not repeating its first
};

// In the hatch's own coordinate system; false (with the reason in errors) when malformed.
bool ReadHatchRings(const DxfRecord& record, DxfErrors& errors, HatchRings& hatch);

}  // namespace rasqethost

#endif

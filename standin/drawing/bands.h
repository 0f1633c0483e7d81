// Wide polylines as CAD programs draw them: a filled band around the vertices, each segment a
// quadrilateral of its start and end width, flat at the polyline's open ends, and cut where
// two segments meet along the line through the vertex that halves the angle between them,
// so that equal widths meet in a mitre and unequal ones (an arrowhead after its shaft) step.
// A mitre longer than kMitreLimit half widths is cut off square (a bevel) instead.
#ifndef RASQET_STANDIN_DRAWING_BANDS_H
#define RASQET_STANDIN_DRAWING_BANDS_H

#include <vector>

#include "standin/drawing/drawing.h"

namespace rasqethost {

constexpr double kMitreLimit = 10;

// Whether the entity is a polyline drawn as a band (its width style is not the pen's).
bool IsBand(const Entity& entity);

// The band's vertices: all the points, or the first half for a tapered band.
size_t BandVertexCount(const Entity& entity);

// The quadrilaterals that fill the band, four corners each in order around it (a corner may
// repeat), in drawing units; empty when the band has no segment of any length.
std::vector<Point> BandQuads(const Entity& entity);

}  // namespace rasqethost

#endif

// Draws one entity with GDI calls on a device context through the current view: lines and
// polylines with a pen of the entity's width (bands as filled polygons, one for each piece,
// with a line one pixel wide through the vertices), circles and arcs as GDI ellipses and arcs,
// solids as filled polygons, points as one pixel (or a dot of the pen's width), reference
// marks as a small cross. Lines, polylines, circles and arcs take the line style's pattern and
// lineweight. Every pen and brush made here is deleted before returning.
#ifndef RASQET_STANDIN_DRAWING_ENTITYRENDERER_H
#define RASQET_STANDIN_DRAWING_ENTITYRENDERER_H

#include <windows.h>

#include "standin/drawing/drawing.h"
#include "standin/drawing/viewmapping.h"

namespace rasqethost {

// The pen width in pixels of a lineweight (hundredths of a millimetre): the picture is taken
// as a plot at 96 pixels to the inch, whatever its size, and no line is thinner than a pixel.
int LineweightPixels(int lineweight);

// Without lineweights every line is drawn one pixel wide (wide polylines keep their width).
void RenderEntity(HDC dc, const Entity& entity, const ViewMapping& view, COLORREF colour,
                  const LineStyle& style = LineStyle(), bool lineweights = true);

}  // namespace rasqethost

#endif

// Draws a drawing as the module's export does, straight through the host's parts: the
// extents of every entity (hidden ones too) fill a bitmap of the given width with a small
// margin, or a given world window fills a bitmap of a given size, and the entities that are
// shown are drawn in order on white.
#ifndef RASQET_TESTS_STANDIN_DXF_DRAWINGPICTURE_H
#define RASQET_TESTS_STANDIN_DXF_DRAWINGPICTURE_H

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "standin/drawing/drawing.h"
#include "standin/drawing/entityrenderer.h"
#include "standin/drawing/palette.h"
#include "standin/drawing/viewmapping.h"
#include "support/gdi_test_support.h"

namespace standintest {

inline rasqethost::Bounds DrawingExtents(const rasqethost::Drawing& drawing) {
  rasqethost::Bounds bounds;
  for (const rasqethost::Entity& entity : drawing.entities) {
    bounds.Add(rasqethost::EntityBounds(entity));
  }
  return bounds;
}

// Draws the shown entities in the world window (x0, y0)-(x1, y1) onto a width x height picture,
// written as a binary PPM.
inline void WriteWindowPicture(const rasqethost::Drawing& drawing, double x0, double y0, double x1,
                               double y1, int width, int height, const std::string& path) {
  Surface surface(width, height);
  rasqethost::ViewMapping view;
  view.Set(x0, y0, x1, y1, 0, 0, width, height);
  rasqethost::Palette palette = rasqethost::DefaultPalette();
  for (const rasqethost::Entity& entity : drawing.entities) {
    bool hidden = drawing.layers[static_cast<size_t>(entity.layer)].hidden;
    if (hidden && entity.type != rasqethost::kAnnotation) continue;
    rasqethost::RenderEntity(surface.dc(), entity, view, palette[entity.colour]);
  }
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      COLORREF c = GetPixel(surface.dc(), x, y);
      out.put(static_cast<char>(GetRValue(c)));
      out.put(static_cast<char>(GetGValue(c)));
      out.put(static_cast<char>(GetBValue(c)));
    }
  }
}

// Writes the picture as a binary PPM; the size comes from the drawing's aspect ratio.
inline void WriteDrawingPicture(const rasqethost::Drawing& drawing, int width,
                                const std::string& path) {
  rasqethost::Bounds b = DrawingExtents(drawing);
  double margin = 0.02 * std::max(b.x1 - b.x0, b.y1 - b.y0);
  double x0 = b.x0 - margin, x1 = b.x1 + margin, y0 = b.y0 - margin, y1 = b.y1 + margin;
  int height = static_cast<int>(std::lround(width * (y1 - y0) / (x1 - x0)));
  WriteWindowPicture(drawing, x0, y0, x1, y1, width, height, path);
}

}  // namespace standintest

#endif

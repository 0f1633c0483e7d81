// The GDI drawing calls: they draw with the pen and brush selected into a memory device
// context onto the bitmap selected into it. An information context draws nothing.
#include <utility>

#include "standin/win32/gdiraster.h"

using standin::BitmapData;
using standin::BrushData;
using standin::Canvas;
using standin::GdiKind;
using standin::GdiObject;
using standin::PenData;

namespace {

// The context and bitmap are held by pointer so drawing writes into the real bitmap and LineTo can
// move the real position, while the pen and brush are copies.
struct Target {
  standin::DcData* dc = nullptr;
  BitmapData* bitmap = nullptr;
  PenData pen;
  BrushData brush;
};

// The context's bitmap, pen and brush, or false when the handle cannot be drawn on.
bool Resolve(HDC hdc, Target& target) {
  GdiObject* dc = standin::FindObject(hdc, GdiKind::kDc);
  // A context that is not a memory context is refused here, so every drawing call on it returns
  // FALSE or 0.
  if (dc == nullptr || !dc->dc.memory) return false;
  GdiObject* bitmap = standin::FindObject(dc->dc.bitmap, GdiKind::kBitmap);
  GdiObject* pen = standin::FindObject(dc->dc.pen, GdiKind::kPen);
  GdiObject* brush = standin::FindObject(dc->dc.brush, GdiKind::kBrush);
  // The bitmap, pen and brush handles held by the context must all still resolve, or nothing is
  // drawn.
  if (bitmap == nullptr || pen == nullptr || brush == nullptr) return false;
  target.dc = &dc->dc;
  target.bitmap = &bitmap->bitmap;
  target.pen = pen->pen;
  target.brush = brush->brush;
  return true;
}

void Outline(Canvas& canvas, const POINT* apt, int cpt, bool closed, const PenData& pen) {
  for (int i = 0; i + 1 < cpt; ++i) canvas.Line(apt[i], apt[i + 1], pen);
  // With closed set, segments run 0-1, 1-2 and then 2-0 back to the start, so 3 points give 3
  // edges, and cpt must be at least 1.
  if (closed) canvas.Line(apt[cpt - 1], apt[0], pen);
}

}  // namespace

extern "C" {

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  GdiObject* dc = standin::FindObject(hdc, GdiKind::kDc);
  if (dc == nullptr) return FALSE;
  // Works on any context, drawing or not, and hands back the previous position when asked.
  if (lppt != nullptr) *lppt = dc->dc.position;
  dc->dc.position = {x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  Target t;
  if (!Resolve(hdc, t)) return FALSE;
  Canvas canvas(*t.bitmap);
  canvas.Line(t.dc->position, {x, y}, t.pen);
  // Moving the position to the end point lets successive LineTo calls chain into a path.
  t.dc->position = {x, y};
  return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  Target t;
  if (!Resolve(hdc, t) || apt == nullptr || cpt < 2) return FALSE;
  Canvas canvas(*t.bitmap);
  Outline(canvas, apt, cpt, false, t.pen);
  return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
  Target t;
  if (!Resolve(hdc, t) || apt == nullptr || cpt < 2) return FALSE;
  Canvas canvas(*t.bitmap);
  // The fill goes first so that the outline is drawn over its edge pixels.
  if (!t.brush.hollow) canvas.FillPolygon(apt, cpt, t.brush.color);
  Outline(canvas, apt, cpt, true, t.pen);
  return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Target t;
  if (!Resolve(hdc, t)) return FALSE;
  // Corners given in any order are normalized, so (10, 10, 0, 0) draws the same as (0, 0, 10, 10).
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Canvas canvas(*t.bitmap);
  if (t.pen.style == PS_NULL) {
    // Without a pen the rectangle is one pixel smaller in each direction.
    if (!t.brush.hollow) canvas.Fill(left, top, right - 1, bottom - 1, t.brush.color);
    return TRUE;
  }
  if (!t.brush.hollow) canvas.Fill(left + 1, top + 1, right - 1, bottom - 1, t.brush.color);
  // For (0, 0, 10, 10), the outline runs through (0, 0), (9, 0), (9, 9) and (0, 9), and the fill
  // covers what lies inside.
  POINT corners[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
  Outline(canvas, corners, 4, true, t.pen);
  // When the rectangle is only one pixel wide or tall, its far corner is also plotted in the pen
  // colour.
  if (right - left == 1 || bottom - top == 1) canvas.Plot(right - 1, bottom - 1, t.pen.color);
  return TRUE;
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Target t;
  if (!Resolve(hdc, t)) return FALSE;
  Canvas canvas(*t.bitmap);
  canvas.Ellipse({left, top, right, bottom}, t.pen, t.brush);
  return TRUE;
}

BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Target t;
  if (!Resolve(hdc, t)) return FALSE;
  Canvas canvas(*t.bitmap);
  canvas.Arc({x1, y1, x2, y2}, {x3, y3}, {x4, y4}, t.pen);
  return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Target t;
  if (!Resolve(hdc, t) || x < 0 || y < 0 || x >= t.bitmap->width || y >= t.bitmap->height) {
    return CLR_INVALID;
  }
  Canvas canvas(*t.bitmap);
  canvas.Plot(x, y, color);
  // Returns the colour read back from the bitmap rather than the colour asked for.
  return GetPixel(hdc, x, y);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  Target t;
  if (!Resolve(hdc, t) || x < 0 || y < 0 || x >= t.bitmap->width || y >= t.bitmap->height) {
    return CLR_INVALID;
  }
  // Pixels are stored as 0x00RRGGBB, so 0x00112233 is rebuilt into the COLORREF 0x00332211.
  uint32_t pixel = t.bitmap->pixels[static_cast<size_t>(y) * t.bitmap->width + x];
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  Target t;
  // Fills with the brush passed in, not the selected one, but Resolve still requires a drawable
  // context; a hollow brush draws nothing yet still returns 1.
  GdiObject* brush = standin::FindObject(hbr, GdiKind::kBrush);
  if (!Resolve(hDC, t) || lprc == nullptr || brush == nullptr) return 0;
  if (!brush->brush.hollow) {
    Canvas canvas(*t.bitmap);
    canvas.Fill(lprc->left, lprc->top, lprc->right, lprc->bottom, brush->brush.color);
  }
  return 1;
}

}  // extern "C"

// A pen and a brush selected into a device context for the life of the object, then
// deselected and deleted: drawing code and tests leave no GDI object behind.
#ifndef RASQET_STANDIN_INCLUDE_STANDIN_SELECTEDTOOLS_H
#define RASQET_STANDIN_INCLUDE_STANDIN_SELECTEDTOOLS_H

#include <windows.h>

namespace standin {

class SelectedTools {
 public:
  // Without filled, the stock null brush: outlines only.
  SelectedTools(HDC dc, int penStyle, int penWidth, COLORREF penColour, bool filled,
                COLORREF fillColour)
      : deviceContext(dc) {
    createdPen = CreatePen(penStyle, penWidth, penColour);
    createdBrush = filled ? CreateSolidBrush(fillColour) : nullptr;
    oldPen = SelectObject(dc, createdPen);
    oldBrush =
        SelectObject(dc, filled ? static_cast<HGDIOBJ>(createdBrush) : GetStockObject(NULL_BRUSH));
  }
  ~SelectedTools() {
    SelectObject(deviceContext, oldPen);
    SelectObject(deviceContext, oldBrush);
    DeleteObject(createdPen);
    if (createdBrush != nullptr) DeleteObject(createdBrush);
  }
  SelectedTools(const SelectedTools&) = delete;
  SelectedTools& operator=(const SelectedTools&) = delete;

 private:
  HDC deviceContext;
  HPEN createdPen;
  HBRUSH createdBrush;
  HGDIOBJ oldPen, oldBrush;
};

}  // namespace standin

#endif

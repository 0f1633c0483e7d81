// The drawing's parts: extents, the palette, the view mapping and text as strokes.
#include "standin/drawing/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "standin/drawing/palette.h"
#include "standin/drawing/textstrokes.h"
#include "standin/drawing/viewmapping.h"

namespace {

using namespace rasqethost;

TEST(DrawingBounds, ArcsCountTheAxesTheyCross) {
  Entity arc = MakeArc(kArc, {0, 0}, 2, 45, 135);  // passes the top
  Bounds b = EntityBounds(arc);
  EXPECT_NEAR(b.y1, 2.0, 1e-12);
  EXPECT_NEAR(b.y0, std::sqrt(2.0), 1e-12);
  arc = MakeArc(kArc, {0, 0}, 2, 300, 30);  // through 0 degrees
  b = EntityBounds(arc);
  EXPECT_NEAR(b.x1, 2.0, 1e-12);
}

TEST(Palette, BlackWhiteAndColourIndices) {
  Palette palette = DefaultPalette();
  EXPECT_EQ(palette[kBlack], RGB(0, 0, 0));
  EXPECT_EQ(palette[kWhite], RGB(255, 255, 255));
  EXPECT_EQ(palette[kRed], RGB(255, 0, 0));
  EXPECT_EQ(PaletteIndexForAci(1), kRed);
  EXPECT_EQ(PaletteIndexForAci(7), kBlack);  // white-or-black on a white background
  for (int aci = -1; aci <= 256; ++aci) {
    EXPECT_NE(PaletteIndexForAci(aci), kWhite) << aci << " would vanish into the background";
  }
  EXPECT_EQ(palette[PaletteIndexForAci(255)], RGB(255, 255, 255));
  EXPECT_EQ(palette[PaletteIndexForAci(10)], RGB(255, 0, 0));
}

TEST(ViewMapping, WindowCornersFallOnPixelEdges) {
  ViewMapping view;
  ASSERT_TRUE(view.Set(10, 20, 30, 30, 0, 0, 200, 100));
  DevicePoint topLeft = view.ToDevice({10, 30}), bottomRight = view.ToDevice({30, 20});
  EXPECT_DOUBLE_EQ(topLeft.x, 0);
  EXPECT_DOUBLE_EQ(topLeft.y, 0);
  EXPECT_DOUBLE_EQ(bottomRight.x, 200);
  EXPECT_DOUBLE_EQ(bottomRight.y, 100);
  EXPECT_EQ(PixelOf(view.ToDevice({29.99, 20.01}).x), 199);
  EXPECT_EQ(PixelOf(1e300), 1 << 28);
  EXPECT_FALSE(view.Set(1, 1, 1, 2, 0, 0, 10, 10));
  EXPECT_FALSE(view.valid());
  EXPECT_FALSE(view.Set(0, 0, 1, 1, 0, 0, 10, 0));
}

TEST(TextStrokes, AlignmentsPlaceTheTextAroundItsPoint) {
  struct Case {
    TextAlign align;
    TextBase base;
    double left, right, bottom, top;  // where the anchor lies in the text's box: 0 to 1
  };
  const Case cases[] = {
      {TextAlign::kLeft, TextBase::kBaseLine, 0, 1, 0, 1},
      {TextAlign::kCentre, TextBase::kMiddle, 0.5, 0.5, 0.5, 0.5},
      {TextAlign::kRight, TextBase::kTop, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    TextLayout layout;
    layout.lines = {U"HIH"};
    layout.height = 2;
    layout.anchor = {10, 20};
    layout.align = c.align;
    layout.base = c.base;
    std::vector<PointList> strokes;
    AddTextStrokes(layout, strokes);
    ASSERT_FALSE(strokes.empty());
    Bounds b;
    for (const PointList& s : strokes) {
      for (const Point& p : s) b.Add(p);
    }
    EXPECT_NEAR(b.y1 - b.y0, 2, 1e-9) << "capitals are the text's height";
    double width = b.x1 - b.x0;
    // The glyphs' side bearings keep the ink a little inside the advance.
    EXPECT_NEAR(10 - b.x0, c.left * width, 0.5);
    EXPECT_NEAR(b.x1 - 10, c.right * width, 0.5);
    EXPECT_NEAR(20 - b.y0, c.bottom * 2, 1e-9);
    EXPECT_NEAR(b.y1 - 20, c.top * 2, 1e-9);
  }
}

TEST(TextStrokes, MtextFormattingIsDropped) {
  EXPECT_EQ(DecodeMtext("{\\fArial|b1;Bold} x\\Py\\~z \\S1^2; \\\\ \\U+0041"),
            (std::vector<std::u32string>{U"Bold x", U"y z 1/2 \\ A"}));
  EXPECT_EQ(DecodeText("50%%d %%p1 %%%%%065 \xc3\xa9"), U"50\u00b0 \u00b11 %A \u00e9");
}

}  // namespace

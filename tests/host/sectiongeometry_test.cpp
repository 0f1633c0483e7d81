// Bands, aspect matching and Crop: the arithmetic alone.
#include "host/sectiongeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PlanBands, KeepsEachBandNearFourMegapixels) {
  const struct {
    std::int32_t width, height;
    std::int32_t bands, rasterHeight, pitch;
  } kCases[] = {
      {800, 600, 1, 600, 601},     {4000, 3000, 4, 3000, 751},  {2000, 1999, 1, 1999, 2000},
      {3000, 2001, 2, 2002, 1002}, {2000, 2000, 2, 2000, 1001}, {1, 1, 1, 1, 2},
      {8000, 6000, 13, 6006, 463}, {65535, 1, 1, 1, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    BandLayout layout;
    ASSERT_TRUE(PlanBands(c.width, c.height, layout));
    EXPECT_EQ(layout.bandCount, c.bands);
    EXPECT_EQ(layout.rasterHeight, c.rasterHeight);
    EXPECT_EQ(layout.bandPitch, c.pitch);
    EXPECT_EQ(layout.RowsPerBand() * layout.bandCount, layout.rasterHeight);
    EXPECT_LE(std::int64_t{c.width} * (layout.RowsPerBand() + 2), 4000000 + 2 * c.width);
  }
}

TEST(PlanBands, RefusesSizesThatCannotBeHeld) {
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::int32_t width, height;
  } kCases[] = {{0, 600}, {800, 0}, {-800, 600}, {800, -1}, {50000, 50000}, {kMax, 2}, {2, kMax}};
  for (const auto& c : kCases) {
    BandLayout layout;
    EXPECT_FALSE(PlanBands(c.width, c.height, layout)) << c.width << "x" << c.height;
  }
}

// The widening keeps the centre and adds half on each side, stored as floats.
TEST(MatchAspect, WidensTheNarrowSide) {
  const struct {
    WorldRect rect;
    std::int32_t width, aspectHeight;
    WorldRect widened;
    Margins margins;
  } kCases[] = {
      // Exactly the bitmap's aspect by the H' + N rule: no widening, no margin.
      {{0, 0, 800, 601}, 800, 601, {0, 0, 800, 601}, {0, 0}},
      // Too wide: taller, rows at the top and bottom.
      {{0, 0, 16, 10}, 800, 601, {0, -1.01f, 16, 11.01f}, {0, 50}},
      // Too tall: wider, columns at the sides.
      {{0, 0, 10, 10}, 800, 601, {-1.6555740f, 0, 11.655574f, 10}, {99, 0}},
      // Zero width or zero height: widened to the bitmap's aspect all the same.
      {{5, 0, 5, 6.01f}, 800, 601, {1, 0, 9, 6.01f}, {400, 0}},
      {{0, 3, 8, 3}, 800, 601, {0, -0.005f, 8, 6.005f}, {0, 300}},
  };
  for (const auto& c : kCases) {
    WorldRect rect = c.rect;
    Margins margins;
    ASSERT_TRUE(MatchAspect(rect, c.width, c.aspectHeight, margins));
    EXPECT_NEAR(rect.x0, c.widened.x0, 1e-4);
    EXPECT_NEAR(rect.y0, c.widened.y0, 1e-4);
    EXPECT_NEAR(rect.x1, c.widened.x1, 1e-4);
    EXPECT_NEAR(rect.y1, c.widened.y1, 1e-4);
    EXPECT_EQ(margins.columns, c.margins.columns);
    EXPECT_EQ(margins.rows, c.margins.rows);
    // The result has the bitmap's aspect ratio.
    EXPECT_NEAR((rect.y1 - rect.y0) / (rect.x1 - rect.x0), double(c.aspectHeight) / c.width, 1e-5);
  }
}

TEST(MatchAspect, NothingToDraw) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const WorldRect kCases[] = {
      {0, 0, 0, 0}, {3, 4, 3, 4}, {nan, 0, 1, 1},        {0, 0, inf, 1},
      {1, 0, 0, 1}, {0, 1, 1, 0}, {0, -3e38f, 1, 3e38f},  // the widening overflows a float
  };
  for (const WorldRect& c : kCases) {
    WorldRect rect = c;
    Margins margins;
    EXPECT_FALSE(MatchAspect(rect, 800, 601, margins))
        << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST(CropToAspect, CutsTheWholeWidening) {
  const struct {
    WorldRect rect;
    std::int32_t width, height;
    std::int32_t croppedWidth, croppedHeight;
  } kCases[] = {
      {{0, 0, 16, 10}, 800, 600, 800, 500},  // wide: fewer rows
      {{0, 0, 10, 10}, 800, 600, 600, 600},  // square: fewer columns
      {{0, 0, 4, 3}, 800, 600, 800, 600},    // already the aspect
      {{2, 0, 2, 5}, 800, 600, 1, 600},      // zero width keeps one column
      {{0, 2, 5, 2}, 800, 600, 800, 1},      // zero height keeps one row
      {{0, 0, 0, 0}, 800, 600, 800, 600},    // nothing to draw: unchanged
      {{0, 0, 16, 10}, 0, 600, 0, 600},      // no size: unchanged
  };
  for (const auto& c : kCases) {
    std::int32_t width = c.width, height = c.height;
    CropToAspect(c.rect, width, height);
    // Truncation of a float quotient may land one pixel either side.
    EXPECT_NEAR(width, c.croppedWidth, 1) << c.rect.x1 << "x" << c.rect.y1;
    EXPECT_NEAR(height, c.croppedHeight, 1) << c.rect.x1 << "x" << c.rect.y1;
  }
}

}  // namespace

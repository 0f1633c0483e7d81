// Bands, the picture's view and Crop: the arithmetic alone.
#include "host/sectiongeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PlanBands, SplitsTheAskedRowsIntoBandsNearFourMegapixels) {
  const struct {
    std::int32_t width, height, bandPixels;
    std::int32_t bands;
  } kCases[] = {
      {800, 600, kBandPixels, 1},    {4000, 3000, kBandPixels, 4},
      {2000, 1999, kBandPixels, 1},  {3000, 2001, kBandPixels, 2},
      {2000, 2000, kBandPixels, 2},  {1, 1, kBandPixels, 1},
      {8000, 6000, kBandPixels, 13}, {65535, 1, kBandPixels, 1},
      {100, 100, 1000, 11},          {1000, 3, 10, 3},  // a band holds one row at least
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    BandLayout layout;
    ASSERT_TRUE(PlanBands(c.width, c.height, c.bandPixels, layout));
    EXPECT_EQ(layout.bandCount, c.bands);
    EXPECT_EQ(layout.height, c.height);
    // The bands tile the asked rows, top to bottom, none empty, none a row taller than another.
    EXPECT_EQ(layout.FirstRow(0), 0);
    EXPECT_EQ(layout.FirstRow(layout.bandCount), c.height);
    const std::int32_t tallest = (c.height + c.bands - 1) / c.bands;
    for (std::int32_t i = 0; i < layout.bandCount; ++i) {
      EXPECT_GE(layout.Rows(i), tallest - 1) << i;
      EXPECT_LE(layout.Rows(i), tallest) << i;
    }
    if (c.height >= c.bands * 2) {
      EXPECT_LE(std::int64_t{c.width} * tallest, std::int64_t{c.bandPixels} + c.width);
    }
  }
}

TEST(PlanBands, RefusesSizesThatCannotBeHeld) {
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::int32_t width, height;
  } kCases[] = {{0, 600}, {800, 0}, {-800, 600}, {800, -1}, {50000, 50000}, {kMax, 2}, {2, kMax}};
  for (const auto& c : kCases) {
    BandLayout layout;
    EXPECT_FALSE(PlanBands(c.width, c.height, kBandPixels, layout)) << c.width << "x" << c.height;
  }
}

// Where the host puts device coordinate d: in pixel floor(d) when the window's far edge is
// exclusive (its edges on the rectangle's pixel edges), floor(d + 1/2) when it is inclusive
// (its edges on the outer pixels' centres).
int PixelOf(double d, bool inclusive) {
  return static_cast<int>(std::floor(inclusive ? d + 0.5 : d));
}

struct EdgePixels {
  int left, right, top, bottom;
};

EdgePixels EdgesOf(const WorldRect& rect, const PictureView& view, int width, int height,
                   bool inclusive) {
  const WorldRect& w = view.window;
  const double sx = width / (double(w.x1) - w.x0), sy = height / (double(w.y1) - w.y0);
  return {PixelOf((rect.x0 - double(w.x0)) * sx, inclusive),
          PixelOf((rect.x1 - double(w.x0)) * sx, inclusive),
          PixelOf((double(w.y1) - rect.y1) * sy, inclusive),
          PixelOf((double(w.y1) - rect.y0) * sy, inclusive)};
}

// The asked rectangle's edges are in the picture, on its outer pixels where the rectangle
// has the bitmap's aspect, and never under a margin that Blank fills, whichever way the host
// maps the window's far edge; the widening keeps the centre and one pitch per row and column.
TEST(PlanView, EdgesStayInThePictureAndTheWideningKeepsTheCentre) {
  const struct {
    const char* what;
    WorldRect rect;
    std::int32_t width, height;
    bool widensX, widensY;
  } kCases[] = {
      {"A3 landscape frame, 800 x 600", {0, 0, 420, 297}, 800, 600, false, true},
      {"A3 landscape frame, 4000 x 3000", {0, 0, 420, 297}, 4000, 3000, false, true},
      {"A3 landscape frame, 8000 x 6000", {0, 0, 420, 297}, 8000, 6000, false, true},
      {"A3 portrait frame, 600 x 800", {0, 0, 297, 420}, 600, 800, true, false},
      {"A4 landscape frame, 800 x 600", {0, 0, 297, 210}, 800, 600, false, true},
      {"A4 portrait frame, 4000 x 3000", {0, 0, 210, 297}, 4000, 3000, true, false},
      {"the bitmap's own aspect", {0, 0, 799, 599}, 800, 600, false, false},
      {"far from the origin", {1000, 2000, 1016, 2010}, 1024, 768, false, true},
      {"zero width", {5, 0, 5, 6}, 800, 600, true, false},
      {"zero height", {0, 3, 8, 3}, 800, 600, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    PictureView view;
    ASSERT_EQ(PlanView(c.rect, c.width, c.height, view), ViewProblem::kDrawable);
    EXPECT_LT(view.floatStep, 1) << "floats place these lines to a pixel";
    const WorldRect& w = view.window;
    const double pitchX = (double(w.x1) - w.x0) / c.width,
                 pitchY = (double(w.y1) - w.y0) / c.height;
    EXPECT_NEAR(pitchX / pitchY, 1, 1e-5);
    EXPECT_NEAR((double(w.x0) + w.x1) / 2 - (double(c.rect.x0) + c.rect.x1) / 2, pitchX / 4,
                1e-3 * pitchX);
    EXPECT_NEAR((double(w.y0) + w.y1) / 2 - (double(c.rect.y0) + c.rect.y1) / 2, -pitchY / 4,
                1e-3 * pitchY);
    EXPECT_EQ(view.left > 0 || view.right > 0, c.widensX);
    EXPECT_EQ(view.top > 0 || view.bottom > 0, c.widensY);
    for (bool inclusive : {false, true}) {
      SCOPED_TRACE(inclusive ? "far edge inclusive" : "far edge exclusive");
      const EdgePixels e = EdgesOf(c.rect, view, c.width, c.height, inclusive);
      EXPECT_GE(e.left, view.left);
      EXPECT_LT(e.right, c.width - view.right);
      EXPECT_GE(e.top, view.top);
      EXPECT_LT(e.bottom, c.height - view.bottom);
      if (!c.widensX) {
        EXPECT_EQ(e.left, 0);
        EXPECT_EQ(e.right, c.width - 1);
      }
      if (!c.widensY) {
        EXPECT_EQ(e.top, 0);
        EXPECT_EQ(e.bottom, c.height - 1);
      }
    }
  }
}

TEST(PlanView, NothingToDrawSaysWhy) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    WorldRect rect;
    ViewProblem problem;
  } kCases[] = {
      {{0, 0, 0, 0}, ViewProblem::kNoArea},
      {{3, 4, 3, 4}, ViewProblem::kNoArea},
      {{nan, 0, 1, 1}, ViewProblem::kNotANumber},
      {{0, 0, inf, 1}, ViewProblem::kNotANumber},
      {{1, 0, 0, 1}, ViewProblem::kNotANumber},  // out of order
      {{0, 1, 1, 0}, ViewProblem::kNotANumber},
      {{0, -3e38f, 1, 3e38f}, ViewProblem::kTooFarApart},  // the widening overflows a float
      {{0, 0, 3e38f, 3e38f}, ViewProblem::kTooFarApart},   // the margins overflow
      {{1e38f, 1e38f, 1.5e38f, 1.5e38f}, ViewProblem::kDrawable},
      // Far from the origin, corners a quarter apart fall on one float.
      {{5e6f, 5e6f, 5000000.25f, 5000000.25f}, ViewProblem::kNoArea},
  };
  for (const auto& c : kCases) {
    PictureView view;
    EXPECT_EQ(PlanView(c.rect, 800, 600, view), c.problem)
        << c.rect.x0 << "," << c.rect.y0 << " " << c.rect.x1 << "," << c.rect.y1;
  }
}

// A site far from its origin: the window's floats are spaced wider than a pixel there, and the
// view says by how many pixels.
TEST(PlanView, FloatStepFarFromTheOrigin) {
  PictureView view;
  ASSERT_EQ(PlanView({500000, 5000000, 500100, 5000075}, 4000, 3000, view), ViewProblem::kDrawable);
  // Floats near 5,000,000 are 0.5 apart; a pixel is 0.025 wide.
  EXPECT_NEAR(view.floatStep, 20, 0.1);
  ASSERT_EQ(PlanView({0, 0, 100, 75}, 4000, 3000, view), ViewProblem::kDrawable);
  EXPECT_LT(view.floatStep, 0.01);
}

// A drawing of one point: a square centred on it that floats can hold and part where it lies,
// which the view widens to the picture's aspect with the point in the middle; none where
// there is no such square.
TEST(AroundPoint, CentresASmallSquareTheViewCanShow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float most = std::numeric_limits<float>::max();
  const struct {
    float x, y;
    bool square;
  } kCases[] = {
      {0, 0, true},        {3, -4, true},    {1e-20f, 0, true}, {5e6f, 5e6f, true},
      {-1e7f, 2e7f, true}, {1e30f, 0, true}, {nan, 0, false},   {0, most, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const WorldRect rect = AroundPoint(c.x, c.y);
    if (!c.square) {
      EXPECT_TRUE(rect.x0 == rect.x1 || !(rect.x0 == rect.x0));
      continue;
    }
    const double side = static_cast<double>(rect.x1) - rect.x0;
    EXPECT_GT(side, 0);
    // Square but for the floats' rounding where the point lies.
    EXPECT_NEAR(static_cast<double>(rect.y1) - rect.y0, side, side * 1e-3);
    // Small against the point's distance from the origin (or a unit near it).
    EXPECT_LE(
        side,
        std::max(1.0,
                 std::fabs(static_cast<double>(std::max(std::fabs(c.x), std::fabs(c.y)))) / 512));
    PictureView view;
    ASSERT_EQ(PlanView(rect, 800, 600, view), ViewProblem::kDrawable);
    const double cx = (static_cast<double>(view.window.x0) + view.window.x1) / 2;
    const double cy = (static_cast<double>(view.window.y0) + view.window.y1) / 2;
    const double wide = static_cast<double>(view.window.x1) - view.window.x0;
    const double tall = static_cast<double>(view.window.y1) - view.window.y0;
    EXPECT_NEAR(cx, c.x, wide / 800);
    EXPECT_NEAR(cy, c.y, tall / 600);
    EXPECT_NEAR(wide / tall, 800.0 / 600, 1e-3);
    EXPECT_LT(view.floatStep, 1);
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

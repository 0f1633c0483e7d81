// Lines, fills, ellipses and arcs of the GDI stand-in, checked pixel by pixel on small
// bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/gdi_test_support.h"

namespace {

using standintest::Surface;
using standintest::Tools;

using Picture = std::vector<std::string>;

TEST(GdiLines, LeaveOutTheirLastPoint) {
  struct Case {
    POINT from, to;
    Picture expected;
  };
  const Case cases[] = {
      {{1, 1}, {5, 1}, {"......", ".####.", "......", "......"}},
      {{5, 2}, {1, 2}, {"......", "......", "..####", "......"}},
      {{0, 0}, {4, 3}, {"#.....", ".#....", "..##..", "......"}},
      {{2, 0}, {2, 3}, {"..#...", "..#...", "..#...", "......"}},
      {{3, 3}, {3, 3}, {"......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    Surface surface(6, 4);
    Tools tools(surface.dc(), PS_SOLID, 1, RGB(0, 0, 0), false, 0);
    ASSERT_TRUE(MoveToEx(surface.dc(), c.from.x, c.from.y, nullptr));
    ASSERT_TRUE(LineTo(surface.dc(), c.to.x, c.to.y));
    EXPECT_EQ(surface.Picture(), c.expected) << c.from.x << "," << c.from.y;
  }
}

TEST(GdiLines, CurrentPositionFollowsLineTo) {
  Surface surface(4, 4);
  POINT previous = {-1, -1};
  MoveToEx(surface.dc(), 1, 2, nullptr);
  LineTo(surface.dc(), 3, 2);
  MoveToEx(surface.dc(), 0, 0, &previous);
  EXPECT_EQ(previous.x, 3);
  EXPECT_EQ(previous.y, 2);
}

TEST(GdiLines, WidePenCoversItsWidthAcrossTheLine) {
  Surface surface(20, 11);
  Tools tools(surface.dc(), PS_SOLID, 5, RGB(200, 0, 0), false, 0);
  MoveToEx(surface.dc(), 5, 5, nullptr);
  LineTo(surface.dc(), 15, 5);
  Picture picture = surface.Picture();
  for (int y = 0; y < 11; ++y) EXPECT_EQ(picture[y][10] == '#', y >= 3 && y <= 7) << y;
  EXPECT_EQ(GetPixel(surface.dc(), 10, 5), RGB(200, 0, 0));
}

TEST(GdiLines, FarOutsideEndsAreClippedNotWalked) {
  Surface surface(8, 8);
  MoveToEx(surface.dc(), -2000000000, 3, nullptr);
  LineTo(surface.dc(), 2000000000, 3);
  Picture picture = surface.Picture();
  EXPECT_EQ(picture[3], "########");
  EXPECT_EQ(surface.CountInk(), 8);
}

// A line clipped to a small bitmap on both axes takes the pixels the whole line takes there:
// lines far longer than the bitmap, in every direction and pen width, seen through windows
// of a larger picture, as the rasteriser's bands see a picture.
TEST(GdiLines, ClippingKeepsEveryPixel) {
  std::uint32_t state = 12345;
  auto next = [&](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range)) - range / 4;
  };
  for (int width : {1, 3}) {
    for (int line = 0; line < 60; ++line) {
      const int x0 = next(400), y0 = next(400), x1 = next(400), y1 = next(400);
      Surface whole(64, 64);
      {
        Tools pen(whole.dc(), PS_SOLID, width, RGB(0, 0, 0), false, 0);
        MoveToEx(whole.dc(), x0, y0, nullptr);
        LineTo(whole.dc(), x1, y1);
      }
      const Picture expected = whole.Picture();
      for (int top : {0, 5, 31, 60}) {
        Surface band(64, 4);
        {
          Tools pen(band.dc(), PS_SOLID, width, RGB(0, 0, 0), false, 0);
          MoveToEx(band.dc(), x0, y0 - top, nullptr);
          LineTo(band.dc(), x1, y1 - top);
        }
        const Picture seen = band.Picture();
        for (int row = 0; row < 4 && top + row < 64; ++row) {
          EXPECT_EQ(seen[static_cast<size_t>(row)], expected[static_cast<size_t>(top + row)])
              << "line " << x0 << "," << y0 << " to " << x1 << "," << y1 << ", width " << width
              << ", row " << top + row;
        }
      }
    }
  }
}

// Where a thin line's pixels are, by the rule itself: step i of the line from a towards b
// (leaving out b) is i pixels along the longer axis and floor((2 i D + S) / (2 S)) along the
// other, S and D being the line's lengths along the two axes.
Picture ThinLineByRule(int width, int height, POINT a, POINT b) {
  Picture picture(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
  const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long steps = xMajor ? std::llabs(dx) : std::llabs(dy);
  const long long delta = xMajor ? dy : dx, sign = (xMajor ? dx : dy) > 0 ? 1 : -1;
  for (long long i = 0; i < steps; ++i) {
    const long long num = 2 * i * delta + steps, den = 2 * steps;
    const long long offset = num / den - (num % den != 0 && num < 0 ? 1 : 0);
    const long long x = xMajor ? a.x + i * sign : a.x + offset;
    const long long y = xMajor ? a.y + offset : a.y + i * sign;
    if (x >= 0 && y >= 0 && x < width && y < height) {
      picture[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    }
  }
  return picture;
}

// Thin lines in every direction, with both ends on the bitmap, one end or neither, and
// crossing a corner, take exactly the pixels of the rule, up to the bitmap's last row and
// column.
TEST(GdiLines, ThinLinesTakeThePixelsOfTheRule) {
  const int width = 23, height = 17;
  std::vector<std::pair<POINT, POINT>> lines = {
      {{0, 0}, {22, 16}},    {{22, 16}, {0, 0}},   {{0, 16}, {22, 0}},   {{22, 0}, {0, 16}},
      {{3, 2}, {3, 15}},     {{3, 15}, {3, 2}},    {{1, 8}, {21, 8}},    {{21, 8}, {1, 8}},
      {{0, 0}, {23, 17}},    {{-5, -5}, {30, 25}}, {{30, 25}, {-5, -5}}, {{-40, 8}, {60, 9}},
      {{11, -30}, {12, 40}}, {{-3, 20}, {5, -4}},  {{22, 5}, {40, 16}},  {{-10, 16}, {0, 17}},
      {{5, 5}, {6, 7}},      {{5, 5}, {4, 3}},     {{0, 16}, {-1, 17}},  {{23, 0}, {22, 0}},
  };
  std::uint32_t state = 977;
  auto next = [&](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<LONG>((state >> 8) % static_cast<std::uint32_t>(range)) - range / 3;
  };
  for (int i = 0; i < 400; ++i) lines.push_back({{next(70), next(50)}, {next(70), next(50)}});
  for (const auto& [from, to] : lines) {
    Surface surface(width, height);
    {
      Tools pen(surface.dc(), PS_SOLID, 1, RGB(0, 0, 0), false, 0);
      MoveToEx(surface.dc(), from.x, from.y, nullptr);
      LineTo(surface.dc(), to.x, to.y);
    }
    EXPECT_EQ(surface.Picture(), ThinLineByRule(width, height, from, to))
        << from.x << "," << from.y << " to " << to.x << "," << to.y;
  }
}

TEST(GdiLines, NullPenDrawsNothing) {
  Surface surface(5, 5);
  SelectObject(surface.dc(), GetStockObject(NULL_PEN));
  MoveToEx(surface.dc(), 0, 0, nullptr);
  LineTo(surface.dc(), 4, 4);
  EXPECT_EQ(surface.CountInk(), 0);
  SelectObject(surface.dc(), GetStockObject(BLACK_PEN));
}

TEST(GdiFills, PolygonFillsInsideAndOutlinesWithThePen) {
  Surface surface(7, 6);
  Tools tools(surface.dc(), PS_SOLID, 1, RGB(0, 0, 255), true, RGB(0, 255, 0));
  const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  ASSERT_TRUE(Polygon(surface.dc(), square, 4));
  EXPECT_EQ(surface.Picture(),
            (Picture{".......", ".#####.", ".#####.", ".#####.", ".#####.", "......."}));
  EXPECT_EQ(GetPixel(surface.dc(), 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(surface.dc(), 3, 2), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(surface.dc(), 5, 4), RGB(0, 0, 255));
}

TEST(GdiFills, PolygonFillAloneLeavesOutRightAndBottomEdges) {
  Surface surface(7, 6);
  Tools tools(surface.dc(), PS_NULL, 1, 0, true, RGB(0, 0, 0));
  const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  Polygon(surface.dc(), square, 4);
  EXPECT_EQ(surface.Picture(),
            (Picture{".......", ".####..", ".####..", ".####..", ".......", "......."}));
}

TEST(GdiFills, SelfCrossingPolygonUsesEvenOdd) {
  // A pentagram's inner pentagon lies inside two edges' windings: even-odd leaves it empty.
  Surface surface(41, 41);
  Tools tools(surface.dc(), PS_NULL, 1, 0, true, RGB(0, 0, 0));
  POINT star[5];
  for (int i = 0; i < 5; ++i) {
    double angle = 3.14159265358979 / 2 + i * 4 * 3.14159265358979 / 5;
    star[i] = {static_cast<LONG>(std::lround(20 + 19 * std::cos(angle))),
               static_cast<LONG>(std::lround(20 - 19 * std::sin(angle)))};
  }
  Polygon(surface.dc(), star, 5);
  EXPECT_NE(GetPixel(surface.dc(), 20, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(surface.dc(), 20, 5), RGB(0, 0, 0));
}

TEST(GdiFills, RectangleAndFillRectEdges) {
  Surface surface(6, 5);
  {
    Tools tools(surface.dc(), PS_SOLID, 1, RGB(0, 0, 0), false, 0);
    Rectangle(surface.dc(), 0, 0, 4, 4);
  }
  EXPECT_EQ(surface.Picture(), (Picture{"####..", "#..#..", "#..#..", "####..", "......"}));
  RECT r = {4, 1, 6, 3};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_NE(FillRect(surface.dc(), &r, red), 0);
  DeleteObject(red);
  EXPECT_EQ(surface.Picture(), (Picture{"####..", "#..###", "#..###", "####..", "......"}));
}

TEST(GdiFills, EllipseIsSymmetricAndStaysInItsBox) {
  Surface surface(13, 9);
  Tools tools(surface.dc(), PS_SOLID, 1, RGB(0, 0, 0), true, RGB(9, 9, 9));
  Ellipse(surface.dc(), 1, 1, 12, 8);
  Picture picture = surface.Picture();
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 13; ++x) {
      bool inBox = x >= 1 && x <= 11 && y >= 1 && y <= 7;
      if (!inBox) {
        EXPECT_EQ(picture[y][x], '.') << x << "," << y;
      }
      EXPECT_EQ(picture[y][x], picture[y][12 - x]) << x << "," << y;
      EXPECT_EQ(picture[y][x], picture[8 - y][x]) << x << "," << y;
    }
  }
  EXPECT_EQ(picture[4][1], '#');
  EXPECT_EQ(picture[1][6], '#');
  EXPECT_EQ(picture[1][1], '.');
  EXPECT_EQ(GetPixel(surface.dc(), 6, 4), RGB(9, 9, 9));
  EXPECT_EQ(GetPixel(surface.dc(), 1, 4), RGB(0, 0, 0));
}

TEST(GdiArcs, RunCounterClockwiseFromStartToEnd) {
  // Start on the right, end at the top: the upper right quarter only.
  Surface surface(21, 21);
  Arc(surface.dc(), 0, 0, 21, 21, 20, 10, 10, 0);
  Picture picture = surface.Picture();
  int upperRight = 0, elsewhere = 0;
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 21; ++x) {
      if (picture[y][x] != '#') continue;
      (x >= 10 && y <= 10 ? upperRight : elsewhere)++;
    }
  }
  EXPECT_GT(upperRight, 10);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(picture[10][20], '#');
  EXPECT_EQ(picture[0][10], '#');
}

// An arc takes the pixels of its whole ellipse's outline whose direction from the centre,
// as an angle on the screen, lies on the counter-clockwise sweep from the start ray to the
// end ray: with rays through pixel centres (pixels on the ray itself), half turns, sweeps
// just short of none and of a whole turn, rays from the centre itself, and boxes given in
// either order.
TEST(GdiArcs, TakeTheOutlinePixelsOnTheirSweep) {
  constexpr double kPi = 3.14159265358979323846;
  struct Case {
    RECT box;
    POINT start, end;
  };
  std::vector<Case> cases = {
      {{0, 0, 21, 21}, {20, 10}, {10, 0}},     {{0, 0, 21, 21}, {10, 0}, {20, 10}},
      {{0, 0, 21, 21}, {20, 10}, {0, 10}},     {{0, 0, 21, 21}, {0, 10}, {20, 10}},
      {{0, 0, 21, 21}, {20, 0}, {0, 20}},      {{0, 0, 21, 21}, {0, 20}, {20, 0}},
      {{0, 0, 21, 21}, {20, 0}, {20, 1}},      {{0, 0, 21, 21}, {20, 1}, {20, 0}},
      {{0, 0, 21, 21}, {10, 10}, {20, 0}},     {{0, 0, 21, 21}, {20, 0}, {10, 10}},
      {{0, 0, 21, 21}, {15, 10}, {10, 15}},    {{21, 21, 0, 0}, {30, 4}, {-9, 10}},
      {{2, 3, 30, 15}, {29, 3}, {2, 15}},      {{2, 3, 30, 15}, {16, 3}, {16, 15}},
      {{2, 3, 30, 15}, {1000, 9}, {-1000, 9}}, {{-8, -8, 40, 30}, {16, 11}, {17, 11}},
      {{0, 0, 22, 22}, {21, 0}, {0, 21}},      {{0, 0, 22, 22}, {0, 0}, {21, 21}},
  };
  std::uint32_t state = 4242;
  auto next = [&](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<LONG>((state >> 8) % static_cast<std::uint32_t>(range)) - range / 4;
  };
  for (int i = 0; i < 150; ++i) {
    const LONG left = next(20), top = next(20);
    cases.push_back({{left, top, left + 3 + next(30) + 7, top + 3 + next(30) + 7},
                     {next(50), next(50)},
                     {next(50), next(50)}});
  }
  for (const Case& c : cases) {
    const long long left = std::min(c.box.left, c.box.right);
    const long long right = std::max(c.box.left, c.box.right);
    const long long top = std::min(c.box.top, c.box.bottom);
    const long long bottom = std::max(c.box.top, c.box.bottom);
    // The centre of the box's outermost pixels.
    const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    Surface arc(40, 32), outline(40, 32);
    ASSERT_TRUE(Arc(arc.dc(), c.box.left, c.box.top, c.box.right, c.box.bottom, c.start.x,
                    c.start.y, c.end.x, c.end.y));
    Arc(outline.dc(), c.box.left, c.box.top, c.box.right, c.box.bottom, 0, 0, 0, 0);
    const double from = std::atan2(cy - c.start.y, c.start.x - cx);
    const double sweep =
        std::fmod(std::atan2(cy - c.end.y, c.end.x - cx) - from + 4 * kPi, 2 * kPi);
    Picture expected = outline.Picture();
    for (size_t y = 0; y < expected.size(); ++y) {
      for (size_t x = 0; x < expected[y].size(); ++x) {
        const double angle = std::atan2(cy - static_cast<double>(y), static_cast<double>(x) - cx);
        const bool on = sweep == 0.0 || std::fmod(angle - from + 4 * kPi, 2 * kPi) <= sweep;
        if (!on) expected[y][x] = '.';
      }
    }
    EXPECT_EQ(arc.Picture(), expected)
        << "box " << c.box.left << "," << c.box.top << "," << c.box.right << "," << c.box.bottom
        << " from " << c.start.x << "," << c.start.y << " to " << c.end.x << "," << c.end.y;
  }
}

TEST(GdiArcs, EqualRaysDrawTheWholeEllipse) {
  Surface whole(21, 21), ellipse(21, 21);
  Arc(whole.dc(), 0, 0, 21, 21, 20, 10, 20, 10);
  SelectObject(ellipse.dc(), GetStockObject(NULL_BRUSH));
  Ellipse(ellipse.dc(), 0, 0, 21, 21);
  SelectObject(ellipse.dc(), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(whole.Picture(), ellipse.Picture());
}

TEST(GdiDrawing, MonochromeBitmapFromAFreshMemoryContext) {
  // A fresh memory context holds a 1 x 1 monochrome bitmap, and bitmaps compatible with it
  // are monochrome too: colours come out black or white.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 1);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  SetPixel(dc, 0, 0, RGB(250, 240, 230));
  SetPixel(dc, 1, 0, RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_EQ(StandinLiveGdiObjects(), 0);
}

TEST(GdiDrawing, InformationContextDrawsNothing) {
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_FALSE(LineTo(ic, 3, 3));
  EXPECT_EQ(SetPixel(ic, 0, 0, 0), CLR_INVALID);
  EXPECT_EQ(SelectObject(ic, GetStockObject(NULL_BRUSH)), GetStockObject(WHITE_BRUSH));
  DeleteDC(ic);
}

}  // namespace

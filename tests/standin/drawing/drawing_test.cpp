// The drawing's parts: extents, the palette, the view mapping and text as strokes.
#include "standin/drawing/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "standin/drawing/entityrenderer.h"
#include "standin/drawing/palette.h"
#include "standin/drawing/textstrokes.h"
#include "standin/drawing/viewmapping.h"
#include "support/commandrunner.h"
#include "support/gdi_test_support.h"

namespace {

using namespace rasqethost;

// The strokes of one line of text at the origin, left-aligned on the base line; capitals 21
// units tall (the font's own grid) unless told otherwise.
struct Laid {
  std::vector<std::vector<std::pair<double, double>>> strokes;
  size_t unknown = 0;
  Bounds ink;
};

Laid Lay(const TextLine& line, double height = 21) {
  TextLayout layout;
  layout.lines = {line};
  layout.height = height;
  std::vector<PointList> strokes;
  Laid laid;
  laid.unknown = AddTextStrokes(layout, strokes);
  for (const PointList& stroke : strokes) {
    laid.strokes.emplace_back();
    for (const Point& p : stroke) {
      laid.strokes.back().emplace_back(p.x, p.y);
      laid.ink.Add(p);
    }
  }
  return laid;
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

TEST(DrawingBounds, ArcsCountTheAxesTheyCross) {
  Entity arc = MakeArc(kArc, {0, 0}, 2, 45, 135);  // passes the top
  Bounds b = EntityBounds(arc);
  EXPECT_NEAR(b.y1, 2.0, 1e-12);
  EXPECT_NEAR(b.y0, std::sqrt(2.0), 1e-12);
  arc = MakeArc(kArc, {0, 0}, 2, 300, 30);  // through 0 degrees
  b = EntityBounds(arc);
  EXPECT_NEAR(b.x1, 2.0, 1e-12);
}

// A float box holds its bounds, and no float edge nearer them would: values floats hold,
// values between two floats, values beyond the floats' range; empty bounds give an empty box.
TEST(DrawingBounds, FloatBoxesHoldTheirBoundsTightly) {
  const double big = 1e300, huge = std::numeric_limits<double>::max();
  const double cases[][4] = {
      {0, 0, 1, 1},
      {0.1, -0.1, 0.3, 1e-30},
      {-1.5, -2.25, 3.75, 4},
      {16777217, -16777217, 16777219, 33554435},
      {-big, -huge, big, huge},
      {1e38, -3.5e38, 3.5e38, -1e38},
      {-1e-46, 1e-46, 2e-46, 3e-46},
  };
  for (const auto& c : cases) {
    Bounds bounds;
    bounds.Add(Point{c[0], c[1]});
    bounds.Add(Point{c[2], c[3]});
    const FloatBox box = OutwardBox(bounds);
    ASSERT_FALSE(box.IsEmpty()) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, double> lows[] = {{box.x0, bounds.x0}, {box.y0, bounds.y0}};
    const std::pair<float, double> highs[] = {{box.x1, bounds.x1}, {box.y1, bounds.y1}};
    for (const auto& [edge, exact] : lows) {
      EXPECT_LE(edge, exact);
      EXPECT_GT(std::nextafter(edge, inf), exact) << edge << " below " << exact;
    }
    for (const auto& [edge, exact] : highs) {
      EXPECT_GE(edge, exact);
      EXPECT_LT(std::nextafter(edge, -inf), exact) << edge << " above " << exact;
    }
  }
  EXPECT_TRUE(OutwardBox(Bounds()).IsEmpty());
  Bounds notNumbers;
  notNumbers.Add(Point{std::nan(""), 0});
  EXPECT_TRUE(OutwardBox(notNumbers).IsEmpty());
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
  EXPECT_FALSE(view.IsValid());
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
  std::vector<TextLine> lines = DecodeMtext("{\\fArial|b1;Bold} x\\Py\\~z \\S1^2; \\\\ \\U+0041");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, U"Bold x");
  EXPECT_EQ(lines[1].text, U"y z 1/2 \\ A");
  EXPECT_EQ(DecodeText("50%%d %%p1 %%%%%065 \xc3\xa9").text, U"50\u00b0 \u00b11 %A \u00e9");
}

TEST(TextStrokes, CharactersOfRealDrawingsHaveGlyphs) {
  // Latin-1's letters and the signs drawings use, the Greek alphabet, and the signs of %%d,
  // %%p and %%c.
  std::u32string characters =
      U"\u00A1\u00A8\u00AD\u00AF\u00B0\u00B1\u00B2\u00B3\u00B4\u00B5\u00B7\u00B8\u00B9\u00BF\u2300";
  for (char32_t c = 0xC0; c <= 0xFF; ++c) characters += c;
  for (char32_t c = 0x391; c <= 0x3A9; ++c) {
    if (c != 0x3A2) characters += c;
  }
  for (char32_t c = 0x3B1; c <= 0x3C9; ++c) characters += c;
  const Laid question = Lay(U"?");
  // Characters drawn alike on purpose: micro and mu, the diameter sign and O slashed, the
  // final sigma and sigma (Greek Simplex has no final sigma), the soft hyphen and the hyphen.
  const std::pair<char32_t, char32_t> kAlike[] = {
      {U'\u00B5', U'\u03BC'}, {U'\u2300', U'\u00D8'}, {U'\u03C2', U'\u03C3'}, {U'\u00AD', U'-'}};
  std::vector<std::pair<char32_t, Laid>> seen;
  for (char32_t c : characters) {
    SCOPED_TRACE(Utf8(c));
    Laid laid = Lay(std::u32string(1, c));
    EXPECT_EQ(laid.unknown, 0u);
    EXPECT_FALSE(laid.strokes.empty());
    EXPECT_NE(laid.strokes, question.strokes);
    // No two characters share a glyph, except those meant to.
    for (const auto& [other, otherLaid] : seen) {
      bool alike = false;
      for (const auto& pair : kAlike) {
        alike |=
            (pair.first == c && pair.second == other) || (pair.first == other && pair.second == c);
      }
      if (!alike) {
        EXPECT_NE(laid.strokes, otherLaid.strokes) << "drawn as " << Utf8(other);
      }
    }
    seen.emplace_back(c, std::move(laid));
  }
}

TEST(TextStrokes, AccentsSitAboveAndCedillasBelow) {
  struct Case {
    char32_t accented;
    char32_t base;
    bool above;  // the accent above the letter, else (a cedilla) below it
  };
  const Case cases[] = {
      {U'\u00C0', U'A', true},  {U'\u00C5', U'A', true},  {U'\u00C9', U'E', true},
      {U'\u00CF', U'I', true},  {U'\u00D1', U'N', true},  {U'\u00D6', U'O', true},
      {U'\u00DC', U'U', true},  {U'\u00DD', U'Y', true},  {U'\u00E4', U'a', true},
      {U'\u00E9', U'e', true},  {U'\u00EE', U'i', true},  {U'\u00F1', U'n', true},
      {U'\u00F5', U'o', true},  {U'\u00FC', U'u', true},  {U'\u00FF', U'y', true},
      {U'\u00C7', U'C', false}, {U'\u00E7', U'c', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.accented));
    Laid accented = Lay(std::u32string(1, c.accented)), plain = Lay(std::u32string(1, c.base));
    if (c.above) {
      // Clear of the letter's body: above the capitals' height, or above the small letters'.
      double body = c.base < U'a' ? 21 : 14;
      EXPECT_GT(accented.ink.y1, body + 2);
      EXPECT_NEAR(accented.ink.y0, plain.ink.y0, 1e-9);
    } else {
      EXPECT_LT(accented.ink.y0, plain.ink.y0 - 2);
      EXPECT_NEAR(accented.ink.y1, plain.ink.y1, 1e-9);
    }
    // The accent stands over the letter, not beside it.
    double middle = (plain.ink.x0 + plain.ink.x1) / 2;
    EXPECT_NEAR((accented.ink.x0 + accented.ink.x1) / 2, middle, 2);
  }
}

TEST(TextStrokes, GreekCapitalsThatLookLatinAreTheLatinGlyphs) {
  // Greek Simplex draws these as Roman Simplex does: a slip in the alphabet's order (the gap
  // after rho) would give another letter.
  const std::pair<char32_t, char> kPairs[] = {{U'\u0391', 'A'}, {U'\u0392', 'B'}, {U'\u0395', 'E'},
                                              {U'\u0396', 'Z'}, {U'\u0397', 'H'}, {U'\u0399', 'I'},
                                              {U'\u039A', 'K'}, {U'\u039C', 'M'}, {U'\u039D', 'N'},
                                              {U'\u039F', 'O'}, {U'\u03A1', 'P'}, {U'\u03A4', 'T'}};
  for (const auto& [greek, latin] : kPairs) {
    EXPECT_EQ(Lay(std::u32string(1, greek)).strokes,
              Lay(std::u32string(1, static_cast<char32_t>(latin))).strokes)
        << Utf8(greek);
  }
}

TEST(TextStrokes, CharactersNoFontHasAreQuestionMarksAndCounted) {
  struct Case {
    std::u32string text;
    size_t unknown;
  };
  const Case cases[] = {
      {U"\u4E2D", 1},               // a CJK ideograph
      {U"a\u2603b\u20AC", 2},       // a snowman and the euro sign
      {U"\u0131", 1},               // dotless i: only inside the font's own letters
      {U"x\U0001F600\tx", 2},       // an emoji and a tab
      {U"\u00C4\u03A9%\u00B0", 0},  // all known
  };
  for (const Case& c : cases) {
    Laid laid = Lay(c.text);
    EXPECT_EQ(laid.unknown, c.unknown) << Utf8(c.text[0]);
  }
  // Each unknown character takes the question mark's strokes and advance.
  EXPECT_EQ(Lay(U"\u4E2D\u4E2D").strokes, Lay(U"??").strokes);
}

TEST(TextStrokes, PercentCodesAndMarksDecode) {
  constexpr unsigned char U = kUnderline, O = kOverline, K = kStrikeThrough;
  struct Case {
    const char* content;
    std::u32string text;
    std::vector<unsigned char> marks;
  };
  const Case cases[] = {
      {"%%d%%D", U"\u00B0\u00B0", {0, 0}},
      {"%%p0.1", U"\u00B10.1", {0, 0, 0, 0}},
      {"%%C20", U"\u230020", {0, 0, 0}},
      {"5%%%", U"5%", {0, 0}},
      {"%%176", U"\u00B0", {0}},
      {"a%%ub%%Uc", U"abc", {0, U, 0}},
      {"%%oa%%ub%%oc%%u", U"abc", {O, O | U, U}},
      {"%%ka%%k", U"a", {K}},
      {"%%u%%d%%c", U"\u00B0\u2300", {U, U}},
      {"50%", U"50%", {0, 0, 0}},
      {"%%", U"%%", {0, 0}},
  };
  for (const Case& c : cases) {
    TextLine line = DecodeText(c.content);
    EXPECT_EQ(line.text, c.text) << c.content;
    EXPECT_EQ(line.marks, c.marks) << c.content;
  }
}

TEST(TextStrokes, MtextMarksEndWithTheirSwitchOrGroup) {
  constexpr unsigned char U = kUnderline, O = kOverline, K = kStrikeThrough;
  struct Case {
    const char* content;
    std::vector<std::u32string> texts;
    std::vector<std::vector<unsigned char>> marks;
  };
  const Case cases[] = {
      {"\\Lab\\lc", {U"abc"}, {{U, U, 0}}},
      {"{\\Oa}b", {U"ab"}, {{O, 0}}},
      {"\\Ka{\\kb}c\\k", {U"abc"}, {{K, 0, K}}},
      {"\\La\\Pb", {U"a", U"b"}, {{U}, {U}}},
      {"%%d %%p %%c", {U"\u00B0 \u00B1 \u2300"}, {{0, 0, 0, 0, 0}}},
      {"%%u}", {U"%%u"}, {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<TextLine> lines = DecodeMtext(c.content);
    ASSERT_EQ(lines.size(), c.texts.size()) << c.content;
    for (size_t n = 0; n < lines.size(); ++n) {
      EXPECT_EQ(lines[n].text, c.texts[n]) << c.content;
      EXPECT_EQ(lines[n].marks, c.marks[n]) << c.content;
    }
  }
}

TEST(TextStrokes, MarkedRunsGetTheirLines) {
  struct Case {
    const char* content;
    double low, high;  // where the line must run
  };
  const Case cases[] = {
      {"a%%uBC%%ud", -7, 0},   // under the base line, above the descenders' ends
      {"a%%oBC%%od", 21, 28},  // above the capitals
      {"a%%kBC%%kd", 1, 20},   // through the letters
  };
  // The ink of each letter of "aBCd", from the strokes each adds.
  const Laid plain = Lay(DecodeText("aBCd"));
  size_t ends[4];
  for (size_t n = 1; n <= 4; ++n)
    ends[n - 1] = Lay(DecodeText(std::string("aBCd", n))).strokes.size();
  Bounds ink[4];
  for (size_t n = 0; n < 4; ++n) {
    for (size_t k = n == 0 ? 0 : ends[n - 1]; k < ends[n]; ++k) {
      for (const auto& [x, y] : plain.strokes[k]) ink[n].Add(Point{x, y});
    }
  }
  for (const Case& c : cases) {
    Laid laid = Lay(DecodeText(c.content));
    ASSERT_EQ(laid.strokes.size(), plain.strokes.size() + 1) << c.content;
    EXPECT_TRUE(std::equal(plain.strokes.begin(), plain.strokes.end(), laid.strokes.begin()))
        << c.content << ": the letters are drawn as without the line";
    const auto& line = laid.strokes.back();
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].second, line[1].second) << c.content;
    EXPECT_GT(line[0].second, c.low) << c.content;
    EXPECT_LT(line[0].second, c.high) << c.content;
    // It spans B and C, and stops short of a and d.
    EXPECT_GT(line[0].first, ink[0].x1) << c.content;
    EXPECT_LT(line[0].first, ink[1].x0) << c.content;
    EXPECT_GT(line[1].first, ink[2].x1) << c.content;
    EXPECT_LT(line[1].first, ink[3].x0) << c.content;
  }
}

TEST(TextStrokes, WrappedLinesKeepTheirMarks) {
  // MTEXT wrapped in a narrow box: the underlined word and the overlined one land on lines of
  // their own, each with its own line over its whole width and none under the plain word.
  TextLayout layout;
  layout.lines = DecodeMtext("\\Lunder\\l plain \\Oover\\o");
  layout.height = 21;
  layout.wrapWidth = 100;
  std::vector<PointList> strokes;
  AddTextStrokes(layout, strokes);
  std::vector<std::pair<double, double>> lines;  // heights of the horizontal two-point strokes
  for (const PointList& s : strokes) {
    if (s.size() == 2 && s[0].y == s[1].y && s[1].x - s[0].x > 40)
      lines.emplace_back(s[0].y, s[1].x - s[0].x);
  }
  const double pitch = 21 * 5.0 / 3;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].first, -4, 1e-9);                  // under the first line
  EXPECT_NEAR(lines[1].first, -2 * pitch + 24, 1e-9);     // over the third
  EXPECT_NEAR(lines[0].second, Lay(U"under").ink.x1, 6);  // as wide as the word
  EXPECT_NEAR(lines[1].second, Lay(U"over").ink.x1, 6);
}

// Text takes the width that an independent reader gives it. ezdxf measures the text set in
// the font it puts in place of AutoCAD's (ezdxf_text_widths.py says how); the host's width is
// measured alike, from the insertion point to the rightmost stroke.
TEST(TextStrokes, WidthsAgreeWithEzdxf) {
  const char* const kContents[] = {
      // ASCII
      "Left",
      "Middle Center",
      "Bottom Right",
      "Hello World",
      "Living room",
      "Wall 24 cm",
      "Floor plan 1:100",
      "Detail B",
      "DN 100",
      "Fit Ag",
      // figures
      "0123456789",
      "3.14159",
      "2500",
      "M10x1.5",
      "Scale 1:50",
      // Latin-1
      "Gr\u00f6\u00dfe",
      "Stra\u00dfe",
      "M\u00fcller G\u00e4rten",
      "Caf\u00e9",
      "d\u00e9j\u00e0 vu",
      "\u00c9l\u00e9vation fa\u00e7ade",
      "S\u00e3o Paulo",
      "\u00c6r\u00f8",
      "\u00d1and\u00fa",
      "\u00c4 \u00d6 \u00dc \u00e4 \u00f6 \u00fc \u00df",
      // Greek
      "\u03b1\u03b2\u03b3\u03b4\u03b5",
      "\u0394 \u03a3 \u03a9",
      "\u03bb = 0.035",
      "\u03bcm",
      "\u0394t = 5 s",
      // the % signs
      "50%%d",
      "45.5%%d",
      "%%p0.05",
      "%%c20 H7",
      "%%c 12",
      "%%uUnderlined%%u text",
  };
  std::string input;
  for (const char* content : kContents) input += std::string(content) + "\n";
  const std::string script = std::string(STANDIN_TEST_SOURCE) + "/ezdxf_text_widths.py";
  const std::string command = "printf '%s' " + rasqet::test::ShellQuote(input) +
                              " | /usr/bin/python3 " + rasqet::test::ShellQuote(script);
  const rasqet::test::CommandResult run = rasqet::test::RunCommand(command);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::istringstream theirs(run.output);
  for (const char* content : kContents) {
    double width = 0;
    ASSERT_TRUE(theirs >> width) << run.output;
    double ours = Lay(DecodeText(content), 1).ink.x1;
    EXPECT_NEAR(ours / width, 1, 0.05) << content << ": " << ours << " where ezdxf has " << width;
  }
}

}  // namespace

namespace {

// A line whose far end lies beyond the coordinates GDI takes is clipped, not clamped: it keeps
// its direction where it is seen.
TEST(EntityRenderer, FarLinesKeepTheirDirection) {
  ViewMapping view;
  ASSERT_TRUE(view.Set(0, 0, 16, 16, 0, 0, 16, 16));
  for (double far : {1e3, 3e9}) {
    standintest::Surface surface(16, 16);
    Entity line;
    line.type = kLine;
    line.points.push_back({0, 16});              // the top left corner
    line.points.push_back({far, 16 - far / 2});  // down one row every two columns
    RenderEntity(surface.dc(), line, view, RGB(0, 0, 0));
    const auto picture = surface.Picture();
    for (int x = 0; x < 16; x += 2) {
      EXPECT_EQ(picture[static_cast<size_t>(x / 2)][static_cast<size_t>(x)], '#')
          << "far end " << far << ", column " << x;
    }
  }
}

// A closed outline with a point beyond GDI's coordinates goes through the clipped path, and
// is closed there as anywhere: as the open outline that comes back to its first point.
TEST(EntityRenderer, ClosedOutlinesThroughFarPointsAreClosed) {
  ViewMapping view;
  ASSERT_TRUE(view.Set(0, 0, 16, 16, 0, 0, 16, 16));
  for (double far : {1e3, 3e9}) {
    Entity closed;
    closed.type = kPolyline;
    closed.closed = true;
    closed.points = {{2, 2}, {14, 2}, {8, far}};
    Entity open = closed;
    open.closed = false;
    open.points.push_back(closed.points[0]);
    standintest::Surface one(16, 16), other(16, 16);
    RenderEntity(one.dc(), closed, view, RGB(0, 0, 0));
    RenderEntity(other.dc(), open, view, RGB(0, 0, 0));
    EXPECT_EQ(one.Picture(), other.Picture()) << "far point " << far;
    const auto picture = one.Picture();
    EXPECT_EQ(picture[14], "..#############.") << "far point " << far;
    EXPECT_EQ(std::count(picture[8].begin(), picture[8].end(), '#'), 2) << "far point " << far;
  }
}

// The renderer keeps its lists of points from one entity to the next: an entity draws the
// same whatever was drawn before it, long polylines, bands, far points and solids among them.
TEST(EntityRenderer, EntitiesDrawTheSameWhateverCameBefore) {
  ViewMapping view;
  ASSERT_TRUE(view.Set(0, 0, 32, 32, 0, 0, 32, 32));
  std::vector<Entity> entities;
  Entity zigzag;
  zigzag.type = kPolyline;
  for (int i = 0; i < 6000; ++i) zigzag.points.push_back({i * 0.005, i % 2 == 0 ? 4.0 : 28.0});
  entities.push_back(zigzag);
  Entity line;
  line.type = kLine;
  line.points = {{1, 1}, {30, 20}};
  entities.push_back(line);
  Entity band;
  band.type = kPolyline;
  band.widthStyle = kBand;
  band.width = 3;
  band.points = {{4, 4}, {28, 8}, {20, 28}};
  entities.push_back(band);
  Entity far;
  far.type = kPolyline;
  far.closed = true;
  far.points = {{3, 30}, {29, 30}, {16, -3e9}};
  entities.push_back(far);
  Entity solid;
  solid.type = kSolid;
  solid.points = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  entities.push_back(solid);
  Entity triangle;
  triangle.type = kPolyline;
  triangle.closed = true;
  triangle.points = {{5, 5}, {25, 9}, {9, 25}};
  entities.push_back(triangle);

  auto drawEach = [&](const std::vector<size_t>& order) {
    std::vector<std::vector<std::string>> pictures(entities.size());
    for (size_t i : order) {
      standintest::Surface surface(32, 32);
      RenderEntity(surface.dc(), entities[i], view, RGB(0, 0, 0));
      pictures[i] = surface.Picture();
    }
    return pictures;
  };
  std::vector<size_t> forward(entities.size());
  for (size_t i = 0; i < forward.size(); ++i) forward[i] = i;
  std::vector<size_t> backward(forward.rbegin(), forward.rend());
  const auto first = drawEach(forward), second = drawEach(backward);
  for (size_t i = 0; i < entities.size(); ++i) {
    EXPECT_EQ(first[i], second[i]) << "entity " << i;
    size_t ink = 0;
    for (const std::string& row : first[i])
      ink += static_cast<size_t>(std::count(row.begin(), row.end(), '#'));
    EXPECT_GT(ink, 0u) << "entity " << i;
  }
}

}  // namespace

namespace {

// The runs of ink along a row of a picture.
int InkRuns(const std::string& row) {
  int runs = 0;
  for (size_t x = 0; x < row.size(); ++x) {
    if (row[x] == '#' && (x == 0 || row[x - 1] != '#')) ++runs;
  }
  return runs;
}

// The ink's height in a column.
long InkHeight(const std::vector<std::string>& picture, size_t column) {
  return std::count_if(picture.begin(), picture.end(),
                       [&](const std::string& row) { return row[column] == '#'; });
}

Entity HorizontalLine(double length, double y) {
  Entity line;
  line.type = kLine;
  line.points = {{0, y}, {length, y}};
  return line;
}

// The pattern is in drawing units: a picture twice the size shows as many dashes, and one
// whose elements would all be finer than a pixel is drawn continuous.
TEST(LinePatterns, DashesAlongALineFollowTheDrawingUnits) {
  struct Case {
    const char* name;
    std::vector<double> pattern;
    double length;  // of the line, which spans the picture
    int pixels;     // the picture's width
    int runs;
  };
  const Case kCases[] = {
      {"dashed, a pixel a unit", {10, -5}, 100, 100, 7},
      {"dashed, two pixels a unit", {10, -5}, 100, 200, 7},
      {"dotted", {0, -5}, 100, 100, 20},
      {"dash and dot", {10, -3, 0, -3}, 96, 96, 12},
      {"finer than a pixel", {10, -5}, 2000, 100, 1},
      {"continuous", {}, 100, 100, 1},
  };
  for (const Case& c : kCases) {
    ViewMapping view;
    ASSERT_TRUE(view.Set(0, 0, c.length, 10, 0, 0, c.pixels, 10));
    standintest::Surface surface(c.pixels, 10);
    LineStyle style;
    style.pattern = c.pattern;
    RenderEntity(surface.dc(), HorizontalLine(c.length, 5), view, RGB(0, 0, 0), style);
    EXPECT_EQ(InkRuns(surface.Picture()[5]), c.runs) << c.name;
  }
}

// A picture drawn band by band with the same window shows the same dashes as drawn whole.
TEST(LinePatterns, BandsDrawTheSameDashes) {
  constexpr int kWidth = 120, kHeight = 90, kBand = 7;
  LineStyle style;
  style.pattern = {6.3, -2.1, 0, -2.1};
  style.restartAtCorners = true;
  std::vector<Entity> entities;
  Entity slope;
  slope.type = kPolyline;
  slope.points = {{3, 4}, {110, 81}, {20, 70}};
  entities.push_back(slope);
  entities.push_back(MakeArc(kCircle, {60, 45}, 37.3, 0, 0));
  entities.push_back(MakeArc(kArc, {50, 40}, 21.7, 300, 120));
  auto draw = [&](int top, int rows) {
    ViewMapping view;
    EXPECT_TRUE(view.Set(0, 0, kWidth, kHeight, 0, -top, kWidth, kHeight - top));
    standintest::Surface surface(kWidth, rows);
    for (const Entity& entity : entities) {
      RenderEntity(surface.dc(), entity, view, RGB(0, 0, 0), style);
    }
    return surface.Picture();
  };
  const auto whole = draw(0, kHeight);
  for (int top = 0; top < kHeight; top += kBand) {
    const auto band = draw(top, kBand);
    for (int row = 0; row < kBand && top + row < kHeight; ++row) {
      EXPECT_EQ(band[static_cast<size_t>(row)], whole[static_cast<size_t>(top + row)])
          << "row " << top + row;
    }
  }
}

// Without the flag that runs the pattern on through a polyline's vertices it starts again at
// each corner: the second leg then begins with a dash, not with the rest of a gap.
TEST(LinePatterns, PolylinesStartThePatternAgainAtCorners) {
  ViewMapping view;
  ASSERT_TRUE(view.Set(0, 0, 40, 40, 0, 0, 40, 40));
  Entity corner;
  corner.type = kPolyline;
  corner.points = {{0, 30}, {12, 30}, {12, 0}};
  for (bool restart : {true, false}) {
    LineStyle style;
    style.pattern = {10, -5};
    style.restartAtCorners = restart;
    standintest::Surface surface(40, 40);
    RenderEntity(surface.dc(), corner, view, RGB(0, 0, 0), style);
    // Two units below the corner: a dash when restarted, else the gap from 10 to 15.
    EXPECT_EQ(surface.Picture()[12][12], restart ? '#' : '.') << "restart " << restart;
  }
}

// The height of a horizontal line that GDI draws with a pen of the width across the picture's
// middle row (the stand-in's pens of an even width take a pixel more than that).
long GdiPenHeight(int pixels, int width) {
  standintest::Surface surface(pixels, pixels);
  HPEN pen = CreatePen(PS_SOLID, width, RGB(0, 0, 0));
  HGDIOBJ before = SelectObject(surface.dc(), pen);
  MoveToEx(surface.dc(), 0, pixels / 2, nullptr);
  LineTo(surface.dc(), pixels, pixels / 2);
  SelectObject(surface.dc(), before);
  DeleteObject(pen);
  return InkHeight(surface.Picture(), static_cast<size_t>(pixels / 2));
}

// Lineweights are pixel widths of a plot at 96 pixels to the inch, whatever the picture's
// size; without lineweights every line is one pixel wide.
TEST(Lineweights, StrokeWidthsAreThoseOfAPlot) {
  EXPECT_EQ(LineweightPixels(0), 1);
  EXPECT_EQ(LineweightPixels(25), 1);
  EXPECT_EQ(LineweightPixels(50), 2);
  EXPECT_EQ(LineweightPixels(70), 3);
  EXPECT_EQ(LineweightPixels(211), 8);
  for (int weight : {50, 70, 211}) {
    for (bool lineweights : {true, false}) {
      std::vector<long> heights;
      for (int pixels : {40, 160}) {
        ViewMapping view;
        ASSERT_TRUE(view.Set(0, 0, 40, 40, 0, 0, pixels, pixels));
        LineStyle style;
        style.lineweight = weight;
        const long expected = GdiPenHeight(pixels, lineweights ? LineweightPixels(weight) : 1);
        standintest::Surface lines(pixels, pixels), circles(pixels, pixels);
        RenderEntity(lines.dc(), HorizontalLine(40, 20), view, RGB(0, 0, 0), style, lineweights);
        RenderEntity(circles.dc(), MakeArc(kCircle, {20, 20}, 10, 0, 0), view, RGB(0, 0, 0), style,
                     lineweights);
        const size_t middle = static_cast<size_t>(pixels / 2);
        const long line = InkHeight(lines.Picture(), middle);
        EXPECT_EQ(line, expected) << "line, weight " << weight << ", " << pixels << " pixels";
        // The circle's top and bottom each show the stroke once.
        EXPECT_EQ(InkHeight(circles.Picture(), middle), 2 * expected)
            << "circle, weight " << weight << ", " << pixels << " pixels";
        heights.push_back(line);
      }
      EXPECT_EQ(heights[0], heights[1]) << "weight " << weight << " at two picture sizes";
      if (!lineweights) {
        EXPECT_EQ(heights[0], 1) << "weight " << weight << " drawn thin";
      }
    }
  }
}

}  // namespace

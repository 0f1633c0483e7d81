#include "standin/drawing/composedglyphs.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rasqethost {
namespace {

using Stroke = std::vector<Point>;

struct Ink {
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  double Middle() const { return (x0 + x1) / 2; }
};

Ink InkOf(const Glyph& glyph) {
  Ink ink;
  for (const Stroke& stroke : glyph.strokes) {
    for (const Point& p : stroke) {
      ink.x0 = std::min(ink.x0, p.x);
      ink.x1 = std::max(ink.x1, p.x);
      ink.y0 = std::min(ink.y0, p.y);
      ink.y1 = std::max(ink.y1, p.y);
    }
  }
  return ink;
}

const Glyph& Get(const StrokeFont& font, char32_t c) {
  const Glyph* glyph = font.Find(c);
  if (glyph == nullptr) throw std::logic_error("stroke font: a glyph to compose from is missing");
  return *glyph;
}

// A dot as Roman Simplex draws its full stop: a small diamond around (x, y).
Stroke Dot(double x, double y) {
  return {{x, y + 1}, {x - 1, y}, {x, y - 1}, {x + 1, y}, {x, y + 1}};
}

enum class Accent { kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing, kCedilla };

// Accents stand centred on x with their foot at y; a cedilla hangs from the base line at x.
void AddAccent(Glyph& glyph, Accent accent, double x, double y) {
  auto add = [&](Stroke stroke) { glyph.strokes.push_back(std::move(stroke)); };
  switch (accent) {
    case Accent::kGrave:
      add({{x + 1.5, y}, {x - 2, y + 4}});
      break;
    case Accent::kAcute:
      add({{x - 1.5, y}, {x + 2, y + 4}});
      break;
    case Accent::kCircumflex:
      add({{x - 3.5, y}, {x, y + 3}, {x + 3.5, y}});
      break;
    case Accent::kTilde:
      add({{x - 4, y + 0.5},
           {x - 3, y + 2},
           {x - 1.5, y + 2.5},
           {x + 1.5, y + 0.5},
           {x + 3, y + 1},
           {x + 4, y + 2.5}});
      break;
    case Accent::kDiaeresis:
      add(Dot(x - 3, y + 1));
      add(Dot(x + 3, y + 1));
      break;
    case Accent::kRing: {
      Stroke ring;
      for (int k = 0; k <= 12; ++k) {
        double a = k * 3.14159265358979323846 / 6;
        ring.push_back({x + 2 * std::cos(a), y + 2 + 2 * std::sin(a)});
      }
      add(ring);
      break;
    }
    case Accent::kCedilla:
      add({{x, 0},
           {x, -1.5},
           {x + 1.5, -2},
           {x + 2, -3},
           {x + 1.5, -4},
           {x, -4.5},
           {x - 1.5, -4.5}});
      break;
  }
}

// The letter with the accent above its ink (a cedilla: below it).
Glyph Accented(const Glyph& base, Accent accent) {
  Glyph glyph = base;
  Ink ink = InkOf(base);
  AddAccent(glyph, accent, ink.Middle(), ink.y1 + 2);
  return glyph;
}

// The glyph without the strokes that lie wholly above height y (i and j without their dots).
Glyph Below(const Glyph& base, double y) {
  Glyph glyph = base;
  glyph.strokes.clear();
  for (const Stroke& stroke : base.strokes) {
    bool above = std::all_of(stroke.begin(), stroke.end(), [&](const Point& p) { return p.y > y; });
    if (!above) glyph.strokes.push_back(stroke);
  }
  return glyph;
}

// The glyph with a stroke laid through it.
Glyph With(const Glyph& base, Stroke stroke) {
  Glyph glyph = base;
  glyph.strokes.push_back(std::move(stroke));
  return glyph;
}

// The glyph scaled about its origin and raised (superscript figures).
Glyph Scaled(const Glyph& base, double factor, double rise) {
  Glyph glyph = base;
  glyph.advance *= factor;
  for (Stroke& stroke : glyph.strokes) {
    for (Point& p : stroke) p = {p.x * factor, p.y * factor + rise};
  }
  return glyph;
}

// The glyph turned half round about the middle of its advance at height y (¡ and ¿).
Glyph Turned(const Glyph& base, double y) {
  Glyph glyph = base;
  for (Stroke& stroke : glyph.strokes) {
    for (Point& p : stroke) p = {base.advance - p.x, 2 * y - p.y};
  }
  return glyph;
}

struct AccentedLetter {
  char32_t code;
  char base;
  Accent accent;
};

// Capitals of Latin-1; each small letter is 0x20 further on, on the small base letter.
const AccentedLetter kAccentedLetters[] = {
    {0xC0, 'A', Accent::kGrave},      {0xC1, 'A', Accent::kAcute},
    {0xC2, 'A', Accent::kCircumflex}, {0xC3, 'A', Accent::kTilde},
    {0xC4, 'A', Accent::kDiaeresis},  {0xC5, 'A', Accent::kRing},
    {0xC7, 'C', Accent::kCedilla},    {0xC8, 'E', Accent::kGrave},
    {0xC9, 'E', Accent::kAcute},      {0xCA, 'E', Accent::kCircumflex},
    {0xCB, 'E', Accent::kDiaeresis},  {0xCC, 'I', Accent::kGrave},
    {0xCD, 'I', Accent::kAcute},      {0xCE, 'I', Accent::kCircumflex},
    {0xCF, 'I', Accent::kDiaeresis},  {0xD1, 'N', Accent::kTilde},
    {0xD2, 'O', Accent::kGrave},      {0xD3, 'O', Accent::kAcute},
    {0xD4, 'O', Accent::kCircumflex}, {0xD5, 'O', Accent::kTilde},
    {0xD6, 'O', Accent::kDiaeresis},  {0xD9, 'U', Accent::kGrave},
    {0xDA, 'U', Accent::kAcute},      {0xDB, 'U', Accent::kCircumflex},
    {0xDC, 'U', Accent::kDiaeresis},  {0xDD, 'Y', Accent::kAcute},
};

void AddLetters(StrokeFont& font) {
  const Glyph dotlessI = Below(Get(font, U'i'), StrokeFont::kXHeight);
  for (const AccentedLetter& letter : kAccentedLetters) {
    char32_t upper = static_cast<unsigned char>(letter.base);
    char32_t lower = upper + 0x20;
    font.Add(letter.code, Accented(Get(font, upper), letter.accent));
    font.Add(letter.code + 0x20,
             Accented(lower == U'i' ? dotlessI : Get(font, lower), letter.accent));
  }
  font.Add(U'\u00FF', Accented(Get(font, U'y'), Accent::kDiaeresis));
  font.Add(U'\u0178', Accented(Get(font, U'Y'), Accent::kDiaeresis));

  // O and o struck through; the diameter sign is drawn as Ø.
  for (char32_t c : {U'O', U'o'}) {
    const Glyph& base = Get(font, c);
    Ink ink = InkOf(base);
    Glyph slashed = With(base, {{ink.x0 - 1, ink.y0 - 1}, {ink.x1 + 1, ink.y1 + 1}});
    font.Add(c == U'O' ? U'\u00D8' : U'\u00F8', slashed);
    if (c == U'O') font.Add(U'\u2300', slashed);
  }

  // Æ: the A's left leg and bar joined to an E.
  Glyph ae;
  ae.advance = 28;
  ae.strokes = {{{3, 0}, {14, 21}, {25, 21}},
                {{14, 21}, {14, 0}, {25, 0}},
                {{14, 11}, {22, 11}},
                {{3 + 11.0 * 7 / 21, 7}, {14, 7}}};
  font.Add(U'\u00C6', ae);
  // æ: an e set against the a's stem.
  {
    const Glyph &a = Get(font, U'a'), &e = Get(font, U'e');
    double shift = InkOf(a).x1 - InkOf(e).x0;
    Glyph joined = a;
    for (Stroke stroke : e.strokes) {
      for (Point& p : stroke) p.x += shift;
      joined.strokes.push_back(stroke);
    }
    joined.advance = shift + e.advance;
    font.Add(U'\u00E6', joined);
  }

  // Ð: D with a bar across its stem; ð: a bowl with a bent, crossed ascender.
  {
    const Glyph& d = Get(font, U'D');
    double stem = InkOf(d).x0;
    font.Add(U'\u00D0', With(d, {{stem - 2, 10.5}, {stem + 5, 10.5}}));
    const Glyph& o = Get(font, U'o');
    Ink ink = InkOf(o);
    Glyph eth = With(
        o, {{ink.x1, 8}, {ink.x1, 12}, {ink.x1 - 1, 16}, {ink.x1 - 3, 19}, {ink.Middle() - 1, 21}});
    eth.strokes.push_back({{ink.Middle() - 1, 16}, {ink.x1 - 1, 20}});
    font.Add(U'\u00F0', eth);
  }

  // Þ: P with its bowl moved down to the middle; þ: b with its stem through the descender.
  {
    Glyph thorn = Get(font, U'P');
    for (Stroke& stroke : thorn.strokes) {
      if (stroke.size() > 2) {
        for (Point& p : stroke) p.y -= 5;
      }
    }
    font.Add(U'\u00DE', thorn);
    Glyph small = Get(font, U'b');
    for (Stroke& stroke : small.strokes) {
      if (stroke.size() == 2 && stroke[0].x == stroke[1].x) {
        Point& foot = stroke[0].y < stroke[1].y ? stroke[0] : stroke[1];
        foot.y = -StrokeFont::kDescent;
      }
    }
    font.Add(U'\u00FE', small);
  }

  // ß: a stem rising into two bows on the right, the lower one the larger.
  Glyph sharpS;
  sharpS.advance = 19;
  sharpS.strokes = {
      {{4, 0},
       {4, 15},
       {4.5, 18},
       {6, 20},
       {8, 21},
       {10, 21},
       {12, 20},
       {13, 18.5},
       {13, 16.5},
       {12, 15},
       {10, 14},
       {8.5, 14}},
      {{10, 14}, {13, 13}, {15, 11}, {16, 8.5}, {16, 6}, {15, 3}, {13, 1}, {11, 0}, {8.5, 0}}};
  font.Add(U'\u00DF', sharpS);
}

void AddSigns(StrokeFont& font) {
  // ±, × and ÷ in the cell of +, crossing where + crosses.
  const Glyph& plus = Get(font, U'+');
  Ink cross = InkOf(plus);
  double x = cross.Middle(), y = (cross.y0 + cross.y1) / 2, arm = (cross.x1 - cross.x0) / 2;
  Glyph sign;
  sign.advance = plus.advance;
  sign.strokes = {{{x, y - 3}, {x, y + 11}},
                  {{x - arm, y + 4}, {x + arm, y + 4}},
                  {{x - arm, y - 7}, {x + arm, y - 7}}};
  font.Add(U'\u00B1', sign);
  double d = arm * 2 / 3;
  sign.strokes = {{{x - d, y - d}, {x + d, y + d}}, {{x - d, y + d}, {x + d, y - d}}};
  font.Add(U'\u00D7', sign);
  sign.strokes = {{{x - arm, y}, {x + arm, y}}, Dot(x, y + 6), Dot(x, y - 6)};
  font.Add(U'\u00F7', sign);

  font.Add(U'\u00B5', Get(font, U'\u03BC'));  // micro: the Greek mu
  font.Add(U'\u03C2', Get(font, U'\u03C3'));  // final sigma: Greek Simplex has only σ
  font.Add(U'\u00AD', Get(font, U'-'));       // soft hyphen
  Glyph middleDot = Get(font, U'.');
  for (Stroke& stroke : middleDot.strokes) {
    for (Point& p : stroke) p.y += 8;
  }
  font.Add(U'\u00B7', middleDot);
  font.Add(U'\u00B9', Scaled(Get(font, U'1'), 0.6, 9));
  font.Add(U'\u00B2', Scaled(Get(font, U'2'), 0.6, 9));
  font.Add(U'\u00B3', Scaled(Get(font, U'3'), 0.6, 9));
  font.Add(U'\u00A1', Turned(Get(font, U'!'), 7));
  font.Add(U'\u00BF', Turned(Get(font, U'?'), 7));

  // Accents on their own, at the height they take over small letters.
  Glyph bare;
  bare.advance = 12;
  const double foot = StrokeFont::kXHeight + 2;
  const struct {
    char32_t code;
    Accent accent;
  } kBare[] = {
      {U'\u00B4', Accent::kAcute}, {U'\u00A8', Accent::kDiaeresis}, {U'\u00B8', Accent::kCedilla}};
  for (const auto& b : kBare) {
    Glyph glyph = bare;
    AddAccent(glyph, b.accent, bare.advance / 2, foot);
    font.Add(b.code, glyph);
  }
  bare.strokes = {{{2, foot + 1.5}, {10, foot + 1.5}}};
  font.Add(U'\u00AF', bare);  // macron
}

}  // namespace

void AddComposedGlyphs(StrokeFont& font) {
  AddLetters(font);
  AddSigns(font);
}

}  // namespace rasqethost

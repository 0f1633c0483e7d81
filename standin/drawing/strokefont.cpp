#include "standin/drawing/strokefont.h"

#include <stdexcept>

#include "standin/drawing/composedglyphs.h"

namespace rasqethost {

// Generated from the font files by the build.
extern const char* const kRomanSimplexJhf;
extern const char* const kGreekSimplexJhf;

namespace {

// Hershey coordinates are letters counted from 'R', y downwards with the base line at 9.
constexpr int kOrigin = 'R';
constexpr double kBaseLine = 9;

// Hershey's glyphs stand wide apart for CAD text: a string in Roman Simplex is about 9% wider
// than in the fonts ezdxf and LibreCAD measure, most of it in the side bearings and the blank
// (16 units, three quarters of a capital). Each advance is cut to this share, its glyph kept
// in the middle of it, and the blank gets its own width.
constexpr double kAdvanceShare = 0.93;
constexpr double kBlankAdvance = 12;

void Tighten(Glyph& glyph) {
  double shift = glyph.advance * (1 - kAdvanceShare) / 2;
  glyph.advance *= kAdvanceShare;
  for (std::vector<Point>& stroke : glyph.strokes) {
    for (Point& p : stroke) p.x -= shift;
  }
}

StrokeFont MakeBuiltin() {
  StrokeFont font;
  const std::vector<Glyph> roman = StrokeFont::ReadJhf(kRomanSimplexJhf);
  const std::vector<Glyph> greek = StrokeFont::ReadJhf(kGreekSimplexJhf);
  if (roman.size() < 96 || greek.size() < 96)
    throw std::runtime_error("stroke font: too few glyphs");
  for (char32_t c = ' '; c <= '~'; ++c) font.Add(c, roman[c - ' ']);
  font.Add(U'\u00B0', roman[95]);  // the glyph after '~' is a degree sign
  // Greek Simplex has the 24 letters of the alphabet in the places of A to X and a to x.
  // Unicode leaves U+03A2 free after rho; in lower case it holds the final sigma.
  for (char32_t k = 0; k < 24; ++k) {
    char32_t code = k < 17 ? k : k + 1;
    font.Add(U'\u0391' + code, greek['A' - ' ' + k]);
    font.Add(U'\u03B1' + code, greek['a' - ' ' + k]);
  }
  AddComposedGlyphs(font);
  for (char32_t c : {U' ', U'\u00A0'}) {
    Glyph blank;
    blank.advance = kBlankAdvance / kAdvanceShare;  // Tighten cuts it below
    font.Add(c, blank);
  }
  return font;
}

}  // namespace

const StrokeFont& StrokeFont::Builtin() {
  static const StrokeFont font = [] {
    StrokeFont made = MakeBuiltin();
    for (auto& entry : made.glyphs) Tighten(entry.second);
    return made;
  }();
  return font;
}

const Glyph* StrokeFont::Find(char32_t c) const {
  auto found = glyphs.find(c);
  return found == glyphs.end() ? nullptr : &found->second;
}

const Glyph& StrokeFont::For(char32_t c) const {
  const Glyph* glyph = Find(c);
  if (glyph == nullptr) glyph = Find(U'?');
  if (glyph == nullptr) throw std::logic_error("stroke font without a question mark");
  return *glyph;
}

void StrokeFont::Add(char32_t c, Glyph glyph) {
  glyphs[c] = std::move(glyph);
}

std::vector<Glyph> StrokeFont::ReadJhf(const std::string& text) {
  std::vector<Glyph> glyphs;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 10) continue;
    // Columns 6 to 8 count the coordinate pairs, the first pair being the glyph's left and
    // right edges; " R" lifts the pen.
    size_t pairs = static_cast<size_t>(std::stoi(line.substr(5, 3)));
    if (line.size() < 8 + 2 * pairs) throw std::runtime_error("stroke font: short glyph line");
    Glyph glyph;
    double left = line[8] - kOrigin, right = line[9] - kOrigin;
    glyph.advance = right - left;
    std::vector<Point> stroke;
    for (size_t i = 1; i < pairs; ++i) {
      char x = line[8 + 2 * i], y = line[9 + 2 * i];
      if (x == ' ' && y == 'R') {
        if (stroke.size() > 1) glyph.strokes.push_back(stroke);
        stroke.clear();
        continue;
      }
      stroke.push_back({x - kOrigin - left, kBaseLine - (y - kOrigin)});
    }
    if (stroke.size() > 1) glyph.strokes.push_back(stroke);
    glyphs.push_back(glyph);
  }
  return glyphs;
}

}  // namespace rasqethost

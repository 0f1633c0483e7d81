#include "strokefont.h"

#include <stdexcept>

namespace rasqethost {

extern const char* const kBuiltinStrokeFont;  // generated from the font file by the build

namespace {

constexpr unsigned kFirst = ' ', kLast = '~';
// Hershey coordinates are letters counted from 'R', y downwards with the base line at 9.
constexpr int kOrigin = 'R';
constexpr double kBaseLine = 9;

}  // namespace

const StrokeFont& StrokeFont::Builtin() {
  static const StrokeFont font = FromJhf(kBuiltinStrokeFont);
  return font;
}

const Glyph& StrokeFont::For(unsigned codePoint) const {
  if (codePoint < kFirst || codePoint > kLast || codePoint - kFirst >= glyphs_.size()) {
    codePoint = '?';
  }
  return glyphs_[codePoint - kFirst];
}

StrokeFont StrokeFont::FromJhf(const std::string& text) {
  StrokeFont font;
  size_t at = 0;
  while (at < text.size() && font.glyphs_.size() <= kLast - kFirst) {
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
    font.glyphs_.push_back(glyph);
  }
  if (font.glyphs_.size() <= '?' - kFirst) throw std::runtime_error("stroke font: too few glyphs");
  return font;
}

}  // namespace rasqethost

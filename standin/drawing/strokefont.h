// A stroke (vector) font for text, built into the host from Debian's hershey-fonts-data:
// Hershey's Roman Simplex for ASCII and the degree sign, his Greek Simplex for the Greek
// letters, and the Latin-1 letters and signs composed from those glyphs and accent strokes
// (composedglyphs.cpp). Glyphs are in font units, x from the glyph's left edge, y upwards
// from the base line; capitals are kCapHeight tall.
#ifndef RASQET_STANDIN_DRAWING_STROKEFONT_H
#define RASQET_STANDIN_DRAWING_STROKEFONT_H

#include <string>
#include <unordered_map>
#include <vector>

#include "standin/drawing/pointlist.h"

namespace rasqethost {

struct Glyph {
  double advance = 0;
  std::vector<std::vector<Point>> strokes;
};

class StrokeFont {
 public:
  static constexpr double kCapHeight = 21;
  // Lower-case letters without ascenders are this tall.
  static constexpr double kXHeight = 14;
  // How far descenders reach below the base line.
  static constexpr double kDescent = 7;

  // The built-in font, made once.
  static const StrokeFont& Builtin();

  // The character's glyph, or nullptr when the font has none.
  const Glyph* Find(char32_t c) const;
  // The character's glyph; the question mark's when the font has none.
  const Glyph& For(char32_t c) const;

  void Add(char32_t c, Glyph glyph);

  // The glyphs of Hershey .jhf text in the order of its lines, one glyph a line.
  static std::vector<Glyph> ReadJhf(const std::string& text);

 private:
  std::unordered_map<char32_t, Glyph> glyphs;
};

}  // namespace rasqethost

#endif

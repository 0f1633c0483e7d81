// A stroke (vector) font for text: Hershey's Roman Simplex from Debian's hershey-fonts-data,
// built into the host. Glyphs are in font units, x from the glyph's left edge, y upwards
// from the base line; capitals are kCapHeight tall.
#ifndef RASQET_STANDIN_HOST_STROKEFONT_H
#define RASQET_STANDIN_HOST_STROKEFONT_H

#include <string>
#include <vector>

#include "pointlist.h"

namespace rasqethost {

struct Glyph {
  double advance = 0;
  std::vector<std::vector<Point>> strokes;
};

class StrokeFont {
 public:
  static constexpr double kCapHeight = 21;
  // How far descenders reach below the base line.
  static constexpr double kDescent = 7;

  // The built-in font, read once.
  static const StrokeFont& Builtin();

  // Printable ASCII has its own glyph; anything else is drawn as '?'.
  const Glyph& For(unsigned codePoint) const;

  // Reads the Hershey .jhf text: one glyph a line for the characters from the blank on.
  static StrokeFont FromJhf(const std::string& text);

 private:
  std::vector<Glyph> glyphs_;  // from ' '
};

}  // namespace rasqethost

#endif

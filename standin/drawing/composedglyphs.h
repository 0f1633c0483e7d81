// The Latin-1 letters and signs of the built-in stroke font, made from its Roman Simplex and
// Greek glyphs: accented letters are their base letter with an accent stroke above (or a
// cedilla below), the rest (Æ, ß, Þ, ð, ±, × ...) are drawn from strokes in the font's grid.
#ifndef RASQET_STANDIN_DRAWING_COMPOSEDGLYPHS_H
#define RASQET_STANDIN_DRAWING_COMPOSEDGLYPHS_H

#include "standin/drawing/strokefont.h"

namespace rasqethost {

// Adds the composed glyphs to a font that holds printable ASCII and the Greek letters.
void AddComposedGlyphs(StrokeFont& font);

}  // namespace rasqethost

#endif

// Text as strokes of the built-in stroke font: the content of TEXT and MTEXT entities
// decoded to characters and lines, and laid out at a height, rotation, width factor,
// slant and alignment.
#ifndef RASQET_STANDIN_HOST_TEXTSTROKES_H
#define RASQET_STANDIN_HOST_TEXTSTROKES_H

#include <string>
#include <vector>

#include "pointlist.h"

namespace rasqethost {

enum class TextAlign { kLeft, kCentre, kRight };
enum class TextBase { kBaseLine, kBottom, kMiddle, kTop };

struct TextLayout {
  std::vector<std::u32string> lines;
  Point anchor;            // where the alignment puts its point
  double height = 1;       // of capitals
  double rotation = 0;     // degrees
  double widthFactor = 1;  // horizontal stretch
  double oblique = 0;      // slant, degrees from upright
  TextAlign align = TextAlign::kLeft;
  TextBase base = TextBase::kBaseLine;  // for several lines: of the block of lines
  double lineSpacing = 5.0 / 3;         // base line to base line, in heights
  double fitWidth = 0;                  // > 0: the line is stretched to this width from the anchor
  bool fitHeight = false;               // with fitWidth: the height is scaled too ("aligned")
  bool backward = false;                // mirrored left to right
  bool upsideDown = false;
  double wrapWidth = 0;  // > 0: lines are broken at blanks to stay within this width
};

// TEXT content: UTF-8 (or single bytes that are not UTF-8), "\U+XXXX" and the %% codes.
std::u32string DecodeText(const std::string& text);
// MTEXT content: formatting codes dropped, "\P" and paragraphs as line breaks.
std::vector<std::u32string> DecodeMtext(const std::string& text);

// Appends the strokes of the laid-out text, each two points or more.
void AddTextStrokes(const TextLayout& layout, std::vector<PointList>& strokes);

}  // namespace rasqethost

#endif

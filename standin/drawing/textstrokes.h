// Text as strokes of the built-in stroke font: the content of TEXT and MTEXT entities
// decoded to characters and lines (with the lines drawn under, over or through them), and
// laid out at a height, rotation, width factor, slant and alignment.
#ifndef RASQET_STANDIN_DRAWING_TEXTSTROKES_H
#define RASQET_STANDIN_DRAWING_TEXTSTROKES_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "standin/drawing/pointlist.h"

namespace rasqethost {

// Lines drawn along characters, as TEXT's %%u, %%o and %%k and MTEXT's \L, \O and \K switch
// them on.
enum TextMark : unsigned char { kUnderline = 1, kOverline = 2, kStrikeThrough = 4 };

// One line of text: its characters and, for each, the TextMark bits it carries.
struct TextLine {
  std::u32string text;
  std::vector<unsigned char> marks;  // as long as text

  TextLine() = default;
  // Plain characters, without marks.
  TextLine(std::u32string characters)  // NOLINT(google-explicit-constructor)
      : text(std::move(characters)), marks(text.size(), 0) {}
  TextLine(const char32_t* characters)  // NOLINT(google-explicit-constructor)
      : TextLine(std::u32string(characters)) {}
  void Add(char32_t c, unsigned char mark) {
    text += c;
    marks.push_back(mark);
  }
};

enum class TextAlign { kLeft, kCentre, kRight };
enum class TextBase { kBaseLine, kBottom, kMiddle, kTop };

struct TextLayout {
  std::vector<TextLine> lines;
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

// TEXT content: UTF-8 (or single bytes that are not UTF-8), "\U+XXXX" and the %% codes:
// %%d a degree sign, %%p a plus-minus sign, %%c a diameter sign, %%% a percent sign, %%nnn
// the character of that number; %%u, %%o and %%k switch under-, over- and strike-through
// lines on and off.
TextLine DecodeText(const std::string& text);
// MTEXT content: "\P" and paragraphs as line breaks, \L \l, \O \o and \K \k as line
// switches (up to the end of their {} group), the %% signs as in TEXT, the other formatting
// codes dropped.
std::vector<TextLine> DecodeMtext(const std::string& text);

// Appends the strokes of the laid-out text, each two points or more. Returns how many of its
// characters the font has no glyph for: those are drawn as '?'.
size_t AddTextStrokes(const TextLayout& layout, std::vector<PointList>& strokes);

}  // namespace rasqethost

#endif

#include "standin/drawing/textstrokes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "standin/drawing/curves.h"
#include "standin/drawing/strokefont.h"

namespace rasqethost {
namespace {

// One code point from UTF-8 at text[i], moving i past it; a byte that starts no valid
// sequence stands for itself (older files write single-byte code pages).
char32_t NextCodePoint(const std::string& text, size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t extra = lead >= 0xF0 && lead < 0xF8   ? 3
                 : lead >= 0xE0 && lead < 0xF0 ? 2
                 : lead >= 0xC0 && lead < 0xE0 ? 1
                                               : 0;
  if (extra == 0 || i + extra >= text.size()) {
    ++i;
    return lead;
  }
  char32_t value = lead & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return lead;
    }
    value = value << 6 | (next & 0x3F);
  }
  i += extra + 1;
  return value;
}

// "\U+XXXX" at text[i] (the backslash): the code point, i moved past it.
bool UnicodeEscape(const std::string& text, size_t& i, char32_t& value) {
  if (text.compare(i, 3, "\\U+") != 0 || i + 7 > text.size()) return false;
  std::string hex = text.substr(i + 3, 4);
  if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  value = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
  i += 7;
  return true;
}

// Where the lines along marked characters run, in font units above the base line: an
// underline between the base line and the descenders' ends, an overline a little above the
// capitals, a strike-through at the height of the minus sign.
constexpr double kUnderlineHeight = -4;
constexpr double kOverlineHeight = StrokeFont::kCapHeight + 3;
constexpr double kStrikeThroughHeight = 9;

// The sign a %% code's letter stands for (d, p, c), or 0.
char32_t PercentSign(char code) {
  switch (std::tolower(static_cast<unsigned char>(code))) {
    case 'd':
      return U'\u00B0';
    case 'p':
      return U'\u00B1';
    case 'c':
      return U'\u2300';
    default:
      return 0;
  }
}

double Advance(const std::u32string& text) {
  const StrokeFont& font = StrokeFont::Builtin();
  double width = 0;
  for (char32_t c : text) width += font.For(c).advance;
  return width;
}

// Breaks a line at blanks so that each piece stays within width font units. Each word is
// measured once (a paragraph of many words on one line would be quadratic otherwise), summed
// in the order Advance sums a whole line.
void Wrap(const TextLine& line, double width, std::vector<TextLine>& out) {
  const StrokeFont& font = StrokeFont::Builtin();
  TextLine current;
  double currentWidth = 0;  // Advance(current.text)
  size_t at = 0;
  while (at <= line.text.size()) {
    size_t blank = line.text.find(U' ', at);
    if (blank == std::u32string::npos) blank = line.text.size();
    double joinedWidth = currentWidth;
    if (!current.text.empty()) joinedWidth += font.For(U' ').advance;
    for (size_t k = at; k < blank; ++k) joinedWidth += font.For(line.text[k]).advance;
    if (!current.text.empty() && joinedWidth > width) {
      out.push_back(std::move(current));
      current = TextLine();
      currentWidth = 0;
      for (size_t k = at; k < blank; ++k) currentWidth += font.For(line.text[k]).advance;
    } else {
      if (!current.text.empty()) current.Add(U' ', line.marks[at - 1]);
      currentWidth = joinedWidth;
    }
    for (size_t k = at; k < blank; ++k) current.Add(line.text[k], line.marks[k]);
    at = blank + 1;
  }
  out.push_back(current);
}

}  // namespace

TextLine DecodeText(const std::string& text) {
  TextLine out;
  unsigned char mark = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t value;
    if (text.compare(i, 2, "%%") == 0 && i + 2 < text.size()) {
      char code = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
      size_t digits = 0;
      while (digits < 3 && i + 2 + digits < text.size() &&
             std::isdigit(static_cast<unsigned char>(text[i + 2 + digits])))
        ++digits;
      if (digits > 0) {
        out.Add(static_cast<char32_t>(std::stoi(text.substr(i + 2, digits))), mark);
        i += 2 + digits;
        continue;
      }
      i += 3;
      if (char32_t sign = PercentSign(code)) {
        out.Add(sign, mark);
      } else if (code == 'u') {
        mark ^= kUnderline;
      } else if (code == 'o') {
        mark ^= kOverline;
      } else if (code == 'k') {
        mark ^= kStrikeThrough;
      } else {
        out.Add(static_cast<unsigned char>(text[i - 1]), mark);  // "%%%": %
      }
    } else if (text[i] == '\\' && UnicodeEscape(text, i, value)) {
      out.Add(value, mark);
    } else {
      out.Add(NextCodePoint(text, i), mark);
    }
  }
  return out;
}

std::vector<TextLine> DecodeMtext(const std::string& text) {
  std::vector<TextLine> lines(1);
  unsigned char mark = 0;
  std::vector<unsigned char> outside;  // the marks outside each open {} group
  auto add = [&](char32_t c) { lines.back().Add(c, mark); };
  auto skipTo = [&](size_t& i, char end) {
    size_t found = text.find(end, i);
    i = found == std::string::npos ? text.size() : found + 1;
  };
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    char32_t value;
    if (c == '{') {
      outside.push_back(mark);
      ++i;
    } else if (c == '}') {
      if (!outside.empty()) {
        mark = outside.back();
        outside.pop_back();
      }
      ++i;
    } else if (c == '%' && text.compare(i, 2, "%%") == 0 && i + 2 < text.size() &&
               PercentSign(text[i + 2]) != 0) {
      add(PercentSign(text[i + 2]));
      i += 3;
    } else if (c == '^' && i + 1 < text.size()) {
      // Caret escapes of control characters: ^J a line break, ^I a tab.
      char next = text[i + 1];
      if (next == 'J' || next == 'M') {
        lines.emplace_back();
      } else if (next == 'I') {
        add(U' ');
      } else {
        add(U'^');
        if (next != ' ') add(static_cast<unsigned char>(next));
      }
      i += 2;
    } else if (c != '\\' || i + 1 >= text.size()) {
      add(NextCodePoint(text, i));
    } else if (UnicodeEscape(text, i, value)) {
      add(value);
    } else {
      char code = text[i + 1];
      i += 2;
      switch (code) {
        case 'P':
        case 'N':
        case 'X':
          lines.emplace_back();
          break;
        case '~':
          add(U' ');
          break;
        case '\\':
        case '{':
        case '}':
          add(static_cast<char32_t>(code));
          break;
        case 'S': {
          // A stacked fraction "a^b;", "a/b;" or "a#b;": drawn as a/b.
          size_t end = text.find(';', i);
          if (end == std::string::npos) end = text.size();
          for (size_t k = i; k < end;) {
            char s = text[k];
            if (s == '^' || s == '#') {
              add(U'/');
              ++k;
            } else {
              add(NextCodePoint(text, k));
            }
          }
          i = std::min(end + 1, text.size());
          break;
        }
        case 'L':
          mark |= kUnderline;
          break;
        case 'l':
          mark &= static_cast<unsigned char>(~kUnderline);
          break;
        case 'O':
          mark |= kOverline;
          break;
        case 'o':
          mark &= static_cast<unsigned char>(~kOverline);
          break;
        case 'K':
          mark |= kStrikeThrough;
          break;
        case 'k':
          mark &= static_cast<unsigned char>(~kStrikeThrough);
          break;
        default:
          // Font, height, colour, width, tracking, slant, alignment and paragraph settings
          // run to a semicolon.
          if (std::string("AaCcFfHhQqTtWwp").find(code) != std::string::npos) {
            skipTo(i, ';');
          } else {
            add(static_cast<unsigned char>(code));
          }
      }
    }
  }
  return lines;
}

size_t AddTextStrokes(const TextLayout& layout, std::vector<PointList>& strokes) {
  const StrokeFont& font = StrokeFont::Builtin();
  double scale = layout.height / StrokeFont::kCapHeight;
  if (!(scale > 0) || !std::isfinite(scale)) return 0;
  double stretch = layout.widthFactor > 0 ? layout.widthFactor : 1;

  std::vector<TextLine> lines;
  for (const TextLine& line : layout.lines) {
    if (layout.wrapWidth > 0) {
      Wrap(line, layout.wrapWidth / (scale * stretch), lines);
    } else {
      lines.push_back(line);
    }
  }
  if (lines.empty()) return 0;

  double pitch = layout.lineSpacing * layout.height;
  double block = layout.height + pitch * static_cast<double>(lines.size() - 1);
  double firstBase = 0;  // of the first line, relative to the anchor
  switch (layout.base) {
    case TextBase::kBaseLine:
      break;
    case TextBase::kBottom:
      firstBase = pitch * static_cast<double>(lines.size() - 1) + StrokeFont::kDescent * scale;
      break;
    case TextBase::kMiddle:
      firstBase = block / 2 - layout.height;
      break;
    case TextBase::kTop:
      firstBase = -layout.height;
      break;
  }
  double slant = std::tan(std::clamp(layout.oblique, -85.0, 85.0) * kPi / 180);
  double angle = layout.rotation * kPi / 180;
  double cs = std::cos(angle), sn = std::sin(angle);

  size_t unknown = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    const TextLine& line = lines[n];
    double width = Advance(line.text) * scale * stretch;
    double xScale = scale * stretch, yScale = scale;
    if (layout.fitWidth > 0 && width > 0) {
      xScale *= layout.fitWidth / width;
      if (layout.fitHeight) yScale *= layout.fitWidth / width;
      width = layout.fitWidth;
    }
    double x0 = 0;
    if (layout.fitWidth <= 0) {
      if (layout.align == TextAlign::kCentre) x0 = -width / 2;
      if (layout.align == TextAlign::kRight) x0 = -width;
    }
    double base = firstBase - pitch * static_cast<double>(n);
    // A point in font units along the line, x from the line's start, into the world.
    auto place = [&](double fx, double fy) {
      double x = x0 + fx * xScale + fy * yScale * slant;
      double y = base + fy * yScale;
      if (layout.backward) x = -x;
      if (layout.upsideDown) y = -y;
      return Point{layout.anchor.x + x * cs - y * sn, layout.anchor.y + x * sn + y * cs};
    };
    double pen = 0;
    for (char32_t c : line.text) {
      const Glyph* glyph = font.Find(c);
      if (glyph == nullptr) {
        ++unknown;
        glyph = &font.For(c);
      }
      for (const std::vector<Point>& stroke : glyph->strokes) {
        PointList out;
        out.reserve(stroke.size());
        for (const Point& g : stroke) out.push_back(place(pen + g.x, g.y));
        strokes.push_back(std::move(out));
      }
      pen += glyph->advance;
    }
    // Each run of characters that carry a mark gets its line, from the run's first advance
    // to its last.
    for (unsigned char mark : {kUnderline, kOverline, kStrikeThrough}) {
      double height = mark == kUnderline  ? kUnderlineHeight
                      : mark == kOverline ? kOverlineHeight
                                          : kStrikeThroughHeight;
      double at = 0, start = 0;
      bool open = false;
      for (size_t k = 0; k <= line.text.size(); ++k) {
        bool marked = k < line.text.size() && (line.marks[k] & mark) != 0;
        if (marked && !open) start = at;
        if (!marked && open && at > start)
          strokes.push_back({place(start, height), place(at, height)});
        open = marked;
        if (k < line.text.size()) at += font.For(line.text[k]).advance;
      }
    }
  }
  return unknown;
}

}  // namespace rasqethost

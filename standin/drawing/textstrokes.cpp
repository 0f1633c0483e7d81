#include "textstrokes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "curves.h"
#include "strokefont.h"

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

double Advance(const std::u32string& line) {
  const StrokeFont& font = StrokeFont::Builtin();
  double width = 0;
  for (char32_t c : line) width += font.For(static_cast<unsigned>(c)).advance;
  return width;
}

// Breaks a line at blanks so that each piece stays within width font units.
void Wrap(const std::u32string& line, double width, std::vector<std::u32string>& out) {
  std::u32string current;
  size_t at = 0;
  while (at <= line.size()) {
    size_t blank = line.find(U' ', at);
    if (blank == std::u32string::npos) blank = line.size();
    std::u32string word = line.substr(at, blank - at);
    std::u32string joined = current.empty() ? word : current + U' ' + word;
    if (!current.empty() && Advance(joined) > width) {
      out.push_back(current);
      current = word;
    } else {
      current = joined;
    }
    at = blank + 1;
  }
  out.push_back(current);
}

}  // namespace

std::u32string DecodeText(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    char32_t value;
    if (text.compare(i, 2, "%%") == 0 && i + 2 < text.size()) {
      char code = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
      size_t digits = 0;
      while (digits < 3 && i + 2 + digits < text.size() &&
             std::isdigit(static_cast<unsigned char>(text[i + 2 + digits])))
        ++digits;
      if (digits > 0) {
        out += static_cast<char32_t>(std::stoi(text.substr(i + 2, digits)));
        i += 2 + digits;
        continue;
      }
      i += 3;
      switch (code) {
        case 'd':
          out += U'\u00B0';
          break;
        case 'p':
          out += U'\u00B1';
          break;
        case 'c':
          out += U'\u2300';
          break;
        case 'u':
        case 'o':
          break;  // underline and overline switches
        default:
          out += static_cast<char32_t>(static_cast<unsigned char>(text[i - 1]));  // "%%%": %
      }
    } else if (text[i] == '\\' && UnicodeEscape(text, i, value)) {
      out += value;
    } else {
      out += NextCodePoint(text, i);
    }
  }
  return out;
}

std::vector<std::u32string> DecodeMtext(const std::string& text) {
  std::vector<std::u32string> lines(1);
  auto skipTo = [&](size_t& i, char end) {
    size_t found = text.find(end, i);
    i = found == std::string::npos ? text.size() : found + 1;
  };
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    char32_t value;
    if (c == '{' || c == '}') {
      ++i;
    } else if (c == '^' && i + 1 < text.size()) {
      // Caret escapes of control characters: ^J a line break, ^I a tab.
      char next = text[i + 1];
      if (next == 'J' || next == 'M') {
        lines.emplace_back();
      } else if (next == 'I') {
        lines.back() += U' ';
      } else {
        lines.back() += U'^';
        if (next != ' ') lines.back() += static_cast<char32_t>(static_cast<unsigned char>(next));
      }
      i += 2;
    } else if (c != '\\' || i + 1 >= text.size()) {
      lines.back() += NextCodePoint(text, i);
    } else if (UnicodeEscape(text, i, value)) {
      lines.back() += value;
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
          lines.back() += U' ';
          break;
        case '\\':
        case '{':
        case '}':
          lines.back() += static_cast<char32_t>(code);
          break;
        case 'S': {
          // A stacked fraction "a^b;", "a/b;" or "a#b;": drawn as a/b.
          size_t end = text.find(';', i);
          if (end == std::string::npos) end = text.size();
          for (size_t k = i; k < end;) {
            char s = text[k];
            if (s == '^' || s == '#') {
              lines.back() += U'/';
              ++k;
            } else {
              lines.back() += NextCodePoint(text, k);
            }
          }
          i = std::min(end + 1, text.size());
          break;
        }
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
          break;  // underline, overline and strike-through switches
        default:
          // Font, height, colour, width, tracking, slant, alignment and paragraph settings
          // run to a semicolon.
          if (std::string("AaCcFfHhQqTtWwp").find(code) != std::string::npos) {
            skipTo(i, ';');
          } else {
            lines.back() += static_cast<char32_t>(static_cast<unsigned char>(code));
          }
      }
    }
  }
  return lines;
}

void AddTextStrokes(const TextLayout& layout, std::vector<PointList>& strokes) {
  const StrokeFont& font = StrokeFont::Builtin();
  double scale = layout.height / StrokeFont::kCapHeight;
  if (!(scale > 0) || !std::isfinite(scale)) return;
  double stretch = layout.widthFactor > 0 ? layout.widthFactor : 1;

  std::vector<std::u32string> lines;
  for (const std::u32string& line : layout.lines) {
    if (layout.wrapWidth > 0) {
      Wrap(line, layout.wrapWidth / (scale * stretch), lines);
    } else {
      lines.push_back(line);
    }
  }
  if (lines.empty()) return;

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

  for (size_t n = 0; n < lines.size(); ++n) {
    const std::u32string& line = lines[n];
    double width = Advance(line) * scale * stretch;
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
    double pen = 0;
    for (char32_t c : line) {
      const Glyph& glyph = font.For(static_cast<unsigned>(c));
      for (const std::vector<Point>& stroke : glyph.strokes) {
        PointList out;
        out.reserve(stroke.size());
        for (const Point& g : stroke) {
          double x = x0 + (pen + g.x) * xScale + g.y * yScale * slant;
          double y = base + g.y * yScale;
          if (layout.backward) x = -x;
          if (layout.upsideDown) y = -y;
          out.push_back({layout.anchor.x + x * cs - y * sn, layout.anchor.y + x * sn + y * cs});
        }
        strokes.push_back(std::move(out));
      }
      pen += glyph.advance;
    }
  }
}

}  // namespace rasqethost

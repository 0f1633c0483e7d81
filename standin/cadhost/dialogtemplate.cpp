/*
 * Reads a resource script line by line into a TemplateSet. ReadFile strips comments, acts on
 * #include and #define directives and joins continued lines, then hands the numbered statements to
 * Statements. Statements parses each DIALOG or DIALOGEX block through Dialog and Control and skips
 * every other block. Numeric #define values are kept in the reader's defines map, which is shared
 * across included files, so ids named in later lines resolve through Value. The first failure
 * stops reading and leaves a path:line message in the set's error field, and ReadResourceScript
 * records whether reading finished.
 */
#include "standin/cadhost/dialogtemplate.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rasqethost {
namespace {

// Strips blanks, tabs and carriage returns at both ends, so " \tA B\r" gives "A B"; a text made
// only of those gives an empty string.
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

std::string Upper(std::string text) {
  // Goes through unsigned char so bytes above 127 never reach toupper as negative values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Removes // and /* */ comments outside quoted strings.
std::string StripComments(const std::string& text, bool& inBlock) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (inBlock) {
      if (text.compare(i, 2, "*/") == 0) {
        inBlock = false;
        ++i;
      }
      continue;
    }
    if (text[i] == '"') quoted = !quoted;
    // A // ends the line only outside quotes, so "a//b" inside a string stays whole.
    if (!quoted && text.compare(i, 2, "//") == 0) break;
    if (!quoted && text.compare(i, 2, "/*") == 0) {
      inBlock = true;
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Splits at top-level commas, keeping quoted strings whole.
std::vector<std::string> SplitArguments(const std::string& text) {
  // Starts with one empty part, so an empty text gives one empty argument and "a,,b" gives three
  // with an empty middle; quotes stay in the parts for Unquote to remove.
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  for (std::string& part : parts) part = Trim(part);
  return parts;
}

// One reader serves a whole script and its includes. result is the caller's TemplateSet, and
// defines gathers every numeric #define seen so far, in reading order.
class ScriptReader {
 public:
  explicit ScriptReader(TemplateSet& into) : result(into) {
    // Predefined so that IDOK, IDCANCEL and IDC_STATIC resolve even when no header defining them
    // is included.
    defines["IDOK"] = 1;
    defines["IDCANCEL"] = 2;
    defines["IDC_STATIC"] = -1;
  }

  bool ReadFile(const std::string& path, int depth) {
    // depth is 0 for the top file, so at most nine files can be nested; this also ends a header
    // that includes itself.
    if (depth > 8) return Fail(path, 0, "#include nested too deeply");
    std::ifstream in(path);
    if (!in) return Fail(path, 0, std::string("cannot read: ") + std::strerror(errno));
    // Each statement keeps the number of its first line, for error messages.
    std::vector<std::pair<int, std::string>> lines;
    std::string line;
    bool inBlock = false;
    for (int number = 1; std::getline(in, line); ++number) {
      // Comments go before trimming, so a line that holds only a comment is skipped.
      std::string text = Trim(StripComments(line, inBlock));
      if (text.empty()) continue;
      // Directives take effect while the file is read, before Statements parses any of this file's
      // statements, so a #define anywhere in this file or its includes is known to all of its
      // dialogs.
      if (text[0] == '#') {
        if (!Directive(path, number, text, depth)) return false;
        continue;
      }
      // A statement goes on over lines that end in a comma or a bar.
      if (!lines.empty() &&
          (lines.back().second.back() == ',' || lines.back().second.back() == '|')) {
        // For example, a line ending in "CONTROL "x",1," and a next line "BUTTON,..." become one
        // statement that carries the first line's number.
        lines.back().second += " " + text;
      } else {
        lines.emplace_back(number, text);
      }
    }
    return Statements(path, lines);
  }

 private:
  // Returns false so callers can write return Fail(...). A line of 0 leaves the number out, as for
  // a file that cannot be opened. Every caller stops at once, so the first failure's message is
  // the one kept.
  bool Fail(const std::string& path, int line, const std::string& what) {
    result.error = path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what;
    return false;
  }

  bool Directive(const std::string& path, int number, const std::string& text, int depth) {
    std::istringstream words(text);
    std::string directive;
    words >> directive;
    if (directive == "#include") {
      // substr(8) skips the word #include; a target not starting with a quote is ignored.
      std::string target = Trim(text.substr(8));
      if (target.size() < 2 || target.front() != '"') return true;  // system headers: <...>
      // The name ends at the next quote; with no closing quote, find gives npos and the rest of
      // the text is taken.
      std::string name = target.substr(1, target.find('"', 1) - 1);
      // Resolved against the including file's folder, not the working directory.
      std::filesystem::path included = std::filesystem::path(path).parent_path() / name;
      return ReadFile(included.string(), depth + 1);
    }
    if (directive == "#define") {
      std::string name, value;
      words >> name;
      std::getline(words, value);
      value = Trim(value);
      // Peels outer parentheses, so "#define IDC_X (1001)" stores 1001; a value that still is not
      // a plain number is not stored, and uses of that name then fail in Value.
      while (value.size() >= 2 && value.front() == '(' && value.back() == ')') {
        value = Trim(value.substr(1, value.size() - 2));
      }
      int number32;
      if (Number(value, number32)) defines[name] = number32;
      return true;
    }
    (void)number;
    return true;  // #ifndef, #endif, #pragma and the like change nothing here
  }

  // strtol with base 0 takes decimal, 0x hex and leading-0 octal. The whole text must be consumed,
  // so "12abc" fails.
  static bool Number(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0') return false;
    value = static_cast<int>(number);
    return true;
  }

  // Tries a literal first, then a #define name. A name not defined so far fails, and callers
  // report that as an unknown id or a bad position.
  bool Value(const std::string& text, int& value) {
    if (Number(text, value)) return true;
    auto found = defines.find(text);
    if (found == defines.end()) return false;
    value = found->second;
    return true;
  }

  // A style expression: names joined by '|', each possibly preceded by NOT.
  struct Style {
    // Names are kept as written and in order; Has and Clears compare case-sensitively.
    std::vector<std::string> set;
    std::vector<std::string> cleared;
    bool Has(const char* name) const {
      for (const std::string& s : set) {
        if (s == name) return true;
      }
      return false;
    }
    bool Clears(const char* name) const {
      for (const std::string& s : cleared) {
        if (s == name) return true;
      }
      return false;
    }
  };

  static Style ParseStyle(const std::string& text) {
    Style style;
    std::string spaced;
    // Puts spaces around every bar, so "WS_CHILD|NOT WS_VISIBLE" splits into the same words as the
    // spaced form.
    for (char c : text) spaced += c == '|' ? std::string(" | ") : std::string(1, c);
    std::istringstream words(spaced);
    std::string word;
    bool negate = false;
    while (words >> word) {
      if (word == "|") continue;
      // NOT, in any case, applies only to the next name: "NOT WS_VISIBLE | WS_GROUP" clears
      // WS_VISIBLE and sets WS_GROUP.
      if (Upper(word) == "NOT") {
        negate = true;
        continue;
      }
      (negate ? style.cleared : style.set).push_back(word);
      negate = false;
    }
    return style;
  }

  static bool Unquote(const std::string& text, std::string& out) {
    // Fails, leaving out untouched, unless the text both starts and ends with a quote; a doubled
    // quote inside becomes one, so "say ""hi""" yields say "hi".
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    out.clear();
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      out += text[i];
      if (text[i] == '"' && text[i + 1] == '"') ++i;  // "" stands for one quote
    }
    return true;
  }

  bool Statements(const std::string& path, const std::vector<std::pair<int, std::string>>& lines) {
    // i is passed to Dialog by reference, which leaves it on the dialog's END, so this loop
    // resumes after the block.
    for (size_t i = 0; i < lines.size(); ++i) {
      std::istringstream words(lines[i].second);
      std::string name, kind;
      // The resource type is the second word, so "IDD_X DIALOGEX 0,0,100,50" starts a dialog; any
      // other resource's header is passed over and only its BEGIN...END block is skipped below.
      words >> name >> kind;
      std::string upperKind = Upper(kind);
      if (upperKind == "DIALOGEX" || upperKind == "DIALOG") {
        if (!Dialog(path, lines, i)) return false;
        continue;
      }
      std::string upper = Upper(lines[i].second);
      if (upper == "BEGIN" || upper == "{") {
        // Another resource's block: skip it whole.
        int depth = 0;
        for (; i < lines.size(); ++i) {
          std::string u = Upper(lines[i].second);
          if (u == "BEGIN" || u == "{") ++depth;
          if (u == "END" || u == "}") --depth;
          if (depth == 0) break;
        }
      }
    }
    return true;
  }

  // Parses the dialog whose header is at lines[i]. On success, i is left on END and the dialog is
  // stored; on failure, Fail has set the error.
  bool Dialog(const std::string& path, const std::vector<std::pair<int, std::string>>& lines,
              size_t& i) {
    DialogTemplate dialog;
    const std::string& head = lines[i].second;
    std::istringstream words(head);
    std::string kind;
    words >> dialog.name >> kind;
    std::string rest;
    std::getline(words, rest);
    // x and y must be present, but only width and height are read and kept.
    std::vector<std::string> box = SplitArguments(rest);
    if (box.size() < 4 || !Value(box[2], dialog.width) || !Value(box[3], dialog.height)) {
      return Fail(path, lines[i].first, "dialog " + dialog.name + " needs x, y, width, height");
    }
    // Option lines between the header and BEGIN; only CAPTION is read, and every other option line
    // is passed over.
    for (++i; i < lines.size(); ++i) {
      std::string upper = Upper(lines[i].second);
      if (upper == "BEGIN" || upper == "{") break;
      if (upper.compare(0, 8, "CAPTION ") == 0) {
        // A caption that is not in quotes leaves the dialog's caption empty.
        Unquote(Trim(lines[i].second.substr(8)), dialog.caption);
      }
    }
    if (i == lines.size())
      return Fail(path, lines.back().first, "dialog " + dialog.name + " has no BEGIN");
    for (++i; i < lines.size(); ++i) {
      std::string upper = Upper(lines[i].second);
      if (upper == "END" || upper == "}") {
        // Stored only once END is reached; a later dialog with the same name replaces the earlier
        // one.
        result.dialogs[dialog.name] = dialog;
        return true;
      }
      ControlTemplate control;
      if (!Control(path, lines[i].first, lines[i].second, control)) return false;
      dialog.controls.push_back(control);
    }
    return Fail(path, lines.back().first, "dialog " + dialog.name + " has no END");
  }

  // Reads one control statement into c. The keyword comes first, then the comma-separated
  // arguments, consumed in order through the index at.
  bool Control(const std::string& path, int line, const std::string& text, ControlTemplate& c) {
    size_t space = text.find_first_of(" \t");
    std::string keyword = Upper(text.substr(0, space));
    std::vector<std::string> args =
        SplitArguments(space == std::string::npos ? "" : text.substr(space + 1));
    auto fail = [&](const std::string& what) { return Fail(path, line, keyword + ": " + what); };
    size_t at = 0;
    // EDITTEXT alone has no caption, so its id is the first argument; every other statement starts
    // with a quoted caption.
    bool hasText = keyword != "EDITTEXT";
    if (hasText && (args.empty() || !Unquote(args[at++], c.caption)))
      return fail("caption expected");
    // A missing argument and a name with no #define give the same error.
    if (args.size() <= at || !Value(args[at++], c.id)) return fail("unknown control id");
    Style style;
    if (keyword == "CONTROL") {
      // After the id, CONTROL needs its class, style, x, y, width and height, which makes six more
      // arguments.
      if (args.size() < at + 6) return fail("class, style and position expected");
      std::string cls;
      // The class may be quoted or bare; the kind comes from the class and the style together.
      if (!Unquote(args[at], cls)) cls = args[at];
      ++at;
      style = ParseStyle(args[at++]);
      std::string upperClass = Upper(cls);
      if (upperClass == "BUTTON") {
        if (style.Has("BS_GROUPBOX")) {
          c.kind = ControlKind::kGroupBox;
        } else if (style.Has("BS_AUTOCHECKBOX") || style.Has("BS_CHECKBOX") ||
                   style.Has("BS_3STATE") || style.Has("BS_AUTO3STATE")) {
          c.kind = ControlKind::kCheckBox;
        } else if (style.Has("BS_AUTORADIOBUTTON") || style.Has("BS_RADIOBUTTON")) {
          c.kind = ControlKind::kRadioButton;
        } else {
          // Any other BUTTON style, including none at all, makes a push button.
          c.kind = ControlKind::kPushButton;
          c.defaultButton = style.Has("BS_DEFPUSHBUTTON");
        }
      } else if (upperClass == "EDIT") {
        c.kind = ControlKind::kEdit;
      } else {
        // Any class other than BUTTON or EDIT counts as a label.
        c.kind = ControlKind::kLabel;
      }
    } else {
      static const std::map<std::string, ControlKind> kKinds = {
          {"LTEXT", ControlKind::kLabel},
          {"RTEXT", ControlKind::kLabel},
          {"CTEXT", ControlKind::kLabel},
          {"GROUPBOX", ControlKind::kGroupBox},
          {"EDITTEXT", ControlKind::kEdit},
          {"PUSHBUTTON", ControlKind::kPushButton},
          {"DEFPUSHBUTTON", ControlKind::kPushButton},
          {"CHECKBOX", ControlKind::kCheckBox},
          {"AUTOCHECKBOX", ControlKind::kCheckBox},
          {"RADIOBUTTON", ControlKind::kRadioButton},
          {"AUTORADIOBUTTON", ControlKind::kRadioButton}};
      auto found = kKinds.find(keyword);
      if (found == kKinds.end()) return fail("unknown control statement");
      c.kind = found->second;
      // Only DEFPUSHBUTTON marks the default here; CONTROL uses BS_DEFPUSHBUTTON above.
      c.defaultButton = keyword == "DEFPUSHBUTTON";
      if (args.size() < at + 4) return fail("position expected");
      // An argument after the position is taken as the style; anything further is not read.
      if (args.size() > at + 4) style = ParseStyle(args[at + 4]);
    }
    // Both branches leave at on x, so the position is the four arguments from at onwards.
    if (!Value(args[at], c.x) || !Value(args[at + 1], c.y) || !Value(args[at + 2], c.width) ||
        !Value(args[at + 3], c.height)) {
      return fail("bad position");
    }
    // A control is visible unless its style says NOT WS_VISIBLE, and enabled unless WS_DISABLED is
    // set.
    c.visible = !style.Clears("WS_VISIBLE");
    c.enabled = !style.Has("WS_DISABLED");
    c.group = style.Has("WS_GROUP");
    return true;
  }

  TemplateSet& result;
  std::map<std::string, int> defines;
};

}  // namespace

// ok is true only when the script and all its includes were read; dialogs parsed before a failure
// remain in the map.
TemplateSet ReadResourceScript(const std::string& path) {
  TemplateSet result;
  ScriptReader reader(result);
  result.ok = reader.ReadFile(path, 0);
  return result;
}

}  // namespace rasqethost

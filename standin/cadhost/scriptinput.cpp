/*
 * Feeds the session its lines. Open picks a script file or standard input, OpenText picks a text
 * held in memory, and Next draws lines through ReadLine until one is not a comment. ReadLine
 * counts each line it returns so that Where can name the place. When the input fails or a line
 * runs past kMaxLineLength, it records why in readError. SplitWords then cuts a line into words
 * and keeps a quoted text whole.
 */
#include "standin/cadhost/scriptinput.h"

#include <sys/stat.h>

#include <algorithm>

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace rasqethost {

namespace {
// No session line comes near this; an input without line ends (a device that never ends)
// is stopped here instead of filling the memory.
constexpr std::size_t kMaxLineLength = 1 << 16;
}  // namespace

bool ScriptInput::Open(const std::string& path, std::string& error) {
  if (path.empty() || path == "-") {
    file = stdin;
    inputName = "stdin";
    // Only standard input can be interactive; a script file leaves the flag false, so the session
    // echoes its lines instead of asking for them.
    interactive = isatty(fileno(stdin)) != 0;
    return true;
  }
  // fopen() opens a folder for reading, which then reads as empty.
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "cannot read script " + path + ": " + std::strerror(EISDIR);
    return false;
  }
  file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    error = "cannot read script " + path + ": " + std::strerror(errno);
    return false;
  }
  // Only a file opened here is closed by the destructor; stdin stays open.
  owned = true;
  inputName = path;
  return true;
}

ScriptInput::~ScriptInput() {
  if (owned) std::fclose(file);
}

bool ScriptInput::Next(std::string& line) {
  do {
    if (!ReadLine(line)) return false;
  } while (IsComment(line));
  return true;
}

void ScriptInput::OpenText(const std::string& name, const std::string& text) {
  inputName = name;
  textLines = text;
  textAt = 0;
  fromText = true;
}

bool ScriptInput::ReadLine(std::string& line) {
  line.clear();
  if (fromText) {
    if (textAt >= textLines.size()) return false;
    // A last line without '\n' makes find return npos, so end is the text's size and textAt passes
    // the end. For "a\nb": "a" with textAt 2, then "b" with textAt 4, then false.
    const std::size_t end = std::min(textLines.find('\n', textAt), textLines.size());
    line = textLines.substr(textAt, end - textAt);
    textAt = end + 1;
    ++lineNumber;
    return true;
  }
  if (file == nullptr) return false;
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    // The check comes before the append, so a line of exactly kMaxLineLength characters passes and
    // only the next character fails. The line is counted so that Where names it.
    if (line.size() == kMaxLineLength) {
      ++lineNumber;
      readError = "a line longer than " + std::to_string(kMaxLineLength) + " characters";
      return false;
    }
    line += static_cast<char>(c);
  }
  if (std::ferror(file)) {
    readError = std::string("the input cannot be read: ") + std::strerror(errno);
    return false;
  }
  // any tells an empty line (a lone '\n') from the end of the input; a last line without '\n' is
  // still returned.
  if (!any) return false;
  // Drops the '\r' of a CRLF line end.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++lineNumber;
  return true;
}

bool IsComment(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] == '#';
}

std::string ScriptInput::Where() const {
  return inputName + ":" + std::to_string(lineNumber);
}

bool SplitWords(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      // A quote opens a word only at its start; inside a word it is a plain character. A closing
      // quote ends the word, so "ab"c gives ab and c, and "" gives an empty word.
      size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      word = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(word);
  }
  return true;
}

}  // namespace rasqethost

/*
 * Reads a script one line at a time from a named file or from standard input, and counts the lines
 * read so that Where names the position as name:line. SplitWords breaks a line into words at
 * blanks and tabs, and a double-quoted stretch becomes one word. Next yields lines only after Open
 * has succeeded, and the destructor closes the file only when Open opened it.
 */
#include "scriptinput.h"

#if defined(_WIN32)
#include <io.h>
// The Windows C runtime spells these POSIX functions with a leading underscore.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace rasqethost {

bool ScriptInput::Open(const std::string& path, std::string& error) {
  if (path.empty() || path == "-") {
    file_ = stdin;
    name_ = "stdin";
    interactive_ = isatty(fileno(stdin)) != 0;
    return true;
  }
  file_ = std::fopen(path.c_str(), "r");
  if (file_ == nullptr) {
    error = "cannot read script " + path + ": " + std::strerror(errno);
    return false;
  }
  owned_ = true;
  name_ = path;
  return true;
}

ScriptInput::~ScriptInput() {
  if (owned_) std::fclose(file_);
}

bool ScriptInput::Next(std::string& line) {
  line.clear();
  if (file_ == nullptr) return false;
  int c;
  bool any = false;
  while ((c = std::fgetc(file_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  // A last line with no newline still counts, but end of file with nothing read ends the script.
  if (!any) return false;
  // Drops the carriage return of a CRLF line ending.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++line_;
  return true;
}

std::string ScriptInput::Where() const {
  return name_ + ":" + std::to_string(line_);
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
      size_t close = line.find('"', i + 1);
      // An unclosed quote fails the whole line, while "" yields an empty word.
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

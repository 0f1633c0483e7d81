// The session's input: lines from a script file or standard input, and the splitting of a
// line into words, where double quotes keep a text with blanks together.
#ifndef RASQET_STANDIN_CADHOST_SCRIPTINPUT_H
#define RASQET_STANDIN_CADHOST_SCRIPTINPUT_H

#include <cstdio>
#include <string>
#include <vector>

namespace rasqethost {

class ScriptInput {
 public:
  // Reads from the file, or from standard input when the path is empty; false if the file
  // cannot be opened or is a folder.
  bool Open(const std::string& path, std::string& error);
  // Reads the lines of a text the host made itself, named `name` in messages.
  void OpenText(const std::string& name, const std::string& text);
  ~ScriptInput();

  // The next line without its line end, passing over comment lines wherever they stand (in
  // a session, at a prompt, in a dialog); false at the end of the input, and when the input
  // cannot be read on or a line is too long (Error() then says so).
  bool Next(std::string& line);
  // Empty unless Next() stopped for a fault of the input.
  const std::string& Error() const { return readError; }
  // "FILE:LINE" (or "stdin:LINE") of the line last read.
  std::string Where() const;
  bool IsInteractive() const { return interactive; }

 private:
  bool ReadLine(std::string& line);

  std::FILE* file = nullptr;
  std::string textLines;  // OpenText's lines, read from textAt on
  std::size_t textAt = 0;
  bool fromText = false;
  bool owned = false;
  bool interactive = false;
  std::string inputName;
  std::string readError;
  int lineNumber = 0;
};

// A line whose first character after blanks is '#'.
bool IsComment(const std::string& line);

// Splits at blanks; "..." is one word without its quotes. False for an unclosed quote.
bool SplitWords(const std::string& line, std::vector<std::string>& words);

}  // namespace rasqethost

#endif

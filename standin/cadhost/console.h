// What the host shows its user: messages, prompts, message boxes, warnings, and the status
// line. On a terminal the status line is rewritten in place; elsewhere each change of it is
// one line, so that a transcript reads in order.
#ifndef RASQET_STANDIN_CADHOST_CONSOLE_H
#define RASQET_STANDIN_CADHOST_CONSOLE_H

#include <string>

namespace rasqethost {

class Console {
 public:
  explicit Console(bool onTerminal) : terminal(onTerminal) {}

  // A line of output (without its newline).
  void Line(const std::string& text);
  // A text that may hold line feeds: the first line after the prefix, the others indented
  // to match.
  void Block(const std::string& prefix, const std::string& text);
  void Warning(const std::string& text);
  // The status line; an empty text clears it.
  void Status(const std::string& text);
  // A question whose answer follows: on a terminal it stays open for typing.
  void Ask(const std::string& question);
  // The answer as read from a script (shown after the question there).
  void Answer(const std::string& answer);

  // Starts each line with the milliseconds since the host started, for timing a session.
  void ShowTimes() { showTimes = true; }
  // For a one-command export: no transcript, only the status line on a terminal (progress),
  // and message boxes and warnings on standard error.
  void BeQuiet() { quiet = true; }

  int Warnings() const { return warnings; }
  int ErrorBoxes() const { return errorBoxes; }
  bool OnTerminal() const { return terminal; }

 private:
  void EndStatus();

  bool terminal;
  bool showTimes = false;
  bool quiet = false;
  bool statusShown = false;  // a status line waits on the terminal without a newline
  std::string status;
  int warnings = 0;
  int errorBoxes = 0;
};

}  // namespace rasqethost

#endif

#include "standin/cadhost/console.h"

#include <chrono>
#include <cstdio>

namespace rasqethost {

void Console::EndStatus() {
  if (statusShown) {
    std::fputc('\n', stdout);
    statusShown = false;
  }
}

namespace {

double MillisecondsSinceStart() {
  using Clock = std::chrono::steady_clock;
  // The clock starts at the first timed line, so times count from then.
  static const Clock::time_point start = Clock::now();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

void Console::Line(const std::string& text) {
  if (quiet) return;
  EndStatus();
  if (showTimes) std::fprintf(stdout, "%10.1f ", MillisecondsSinceStart());
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Console::Block(const std::string& prefix, const std::string& text) {
  // Error boxes are counted even in quiet mode.
  if (prefix.rfind("error box", 0) == 0) ++errorBoxes;
  if (quiet) {
    // Message boxes only: they say why a command stopped.
    if (prefix.rfind("error box", 0) != 0 && prefix.rfind("info box", 0) != 0) return;
    EndStatus();
    std::fprintf(stderr, "rasqet-host: %s\n", text.c_str());
    return;
  }
  std::string out = prefix;
  std::string indent(prefix.size(), ' ');
  for (char c : text) {
    out += c;
    // Each later line is indented by the prefix's width, so a prefix of "info box: " puts
    // continuation lines under the text's first character.
    if (c == '\n') out += indent;
  }
  Line(out);
}

void Console::Warning(const std::string& text) {
  ++warnings;
  if (quiet) {
    EndStatus();
    std::fprintf(stderr, "rasqet-host: warning: %s\n", text.c_str());
    return;
  }
  Line("warning: " + text);
}

void Console::Status(const std::string& text) {
  // A repeated text is not written again, so repeated progress at one percentage prints nothing
  // new.
  if (text == status) return;
  status = text;
  if (terminal) {
    // Carriage return and erase-to-end-of-line redraw the status in place; an empty text only
    // clears it.
    std::fputs("\r\033[K", stdout);
    if (!text.empty()) std::fputs(text.c_str(), stdout);
    statusShown = !text.empty();
    std::fflush(stdout);
    return;
  }
  if (quiet && text.rfind("Error", 0) == 0) {
    std::fprintf(stderr, "rasqet-host: %s\n", text.c_str());
    return;
  }
  Line(text.empty() ? "status: (cleared)" : "status: " + text);
}

void Console::Ask(const std::string& question) {
  if (quiet) return;
  EndStatus();
  std::fputs(question.c_str(), stdout);
  std::fputc(' ', stdout);
  std::fflush(stdout);
}

void Console::Answer(const std::string& answer) {
  if (terminal || quiet) return;  // the person's own typing is already on the screen
  std::fputs(answer.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace rasqethost

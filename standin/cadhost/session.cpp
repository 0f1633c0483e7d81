/*
 * Drives a session over one loaded module. StartModule loads the module and runs attach, the
 * start-up routine and the menu event. RunSession reads lines, handles the host's own verbs and
 * dispatches the rest by name to the module's command handlers. StopModule runs detach and
 * unloads. Each entry into the module passes through RunActivity, which notes the shared
 * HostState, answers the prompts left pending by reading more input, then warns about what was
 * left behind. CallModule keeps any exception from leaving the module call.
 */
#include "standin/cadhost/session.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "standin/cadhost/hostdialog.h"
#include "standin/cadhost/hostplatform.h"
#include "standin/cadhost/hoststate.h"
#include "standin/cadhost/routinecall.h"

namespace rasqethost {
namespace {

// The longest file name answer copied into a prompt block, counting its terminating zero.
constexpr size_t kNameBuffer = 256;
// Sent to the event hook once the start-up routine has run.
constexpr int kMenuEvent = 14;

// Runs module code; an exception that leaves the module would end a Windows host, so it is
// reported as a fault here.
template <typename Call>
void CallModule(const std::string& what, Call call) {
  try {
    call();
  } catch (const std::exception& e) {
    Host().console.Warning("an exception left the module in " + what + ": " + e.what());
  } catch (...) {
    Host().console.Warning("an exception left the module in " + what);
  }
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool ParseCoordinate(const std::string& text, double& value) {
  std::string t = Trim(text);
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  // strtod must use the whole trimmed text, so "2x" fails. An empty text fails even though end
  // then sits at its zero, and infinities and NaN are refused.
  return !t.empty() && *end == '\0' && std::isfinite(value);
}

// "x,y", or "@dx,dy" from the anchor NewCsrOrg set.
bool ParsePoint(const std::string& text, float& x, float& y) {
  HostState& host = Host();
  std::string t = Trim(text);
  bool relative = !t.empty() && t[0] == '@';
  if (relative) t.erase(0, 1);
  size_t comma = t.find(',');
  double px, py;
  if (comma == std::string::npos || !ParseCoordinate(t.substr(0, comma), px) ||
      !ParseCoordinate(t.substr(comma + 1), py)) {
    return false;
  }
  // Without an anchor a relative point reads as absolute ("@3,4" is 3,4); with anchor 10,20 it
  // gives 13,24.
  if (relative && host.hasAnchor) {
    px += host.anchorX;
    py += host.anchorY;
  }
  x = static_cast<float>(px);
  y = static_cast<float>(py);
  // A finite double such as 1e300 can overflow float; such points are refused here.
  return std::isfinite(x) && std::isfinite(y);
}

void AnswerPrompt() {
  HostState& host = Host();
  // The prompt is cleared before answering, so a step handler that asks again sets a new one,
  // which the loop in RunActivity answers next.
  ReqDataBlock* block = host.pendingPrompt;
  host.pendingPrompt = nullptr;
  std::string prompt = block->prompts[0];
  // Trailing blanks are trimmed only for display; the full prompt names the step handler in
  // warnings.
  std::string question = prompt;
  while (!question.empty() && question.back() == ' ') question.pop_back();
  bool cancelled = false;
  while (true) {
    std::string line;
    // The end of the input cancels the prompt the same as the word cancel.
    if (!AskLine("prompt: " + question, line)) {
      cancelled = true;
      break;
    }
    line = Trim(line);
    if (line == "cancel") {
      cancelled = true;
      break;
    }
    if (block->answerKind == kAnswerFileName) {
      std::vector<std::string> words;
      if (!SplitWords(line, words) || words.size() != 1) {
        ScriptError("a file name (in quotes if it has blanks) or cancel");
        continue;
      }
      // A name of 256 characters or more would not fit with its zero, so the user is asked again.
      if (words[0].size() >= kNameBuffer) {
        ScriptError("the name is longer than " + std::to_string(kNameBuffer - 1) + " characters");
        continue;
      }
      std::memcpy(block->answer, words[0].c_str(), words[0].size() + 1);
      break;
    }
    if (block->answerKind == kAnswerFirstCorner || block->answerKind == kAnswerOppositeCorner) {
      float xy[2];
      if (!ParsePoint(line, xy[0], xy[1])) {
        ScriptError("a point x,y (or @dx,dy) or cancel");
        continue;
      }
      // The answer is two floats, x then y, copied as raw bytes.
      std::memcpy(block->answer, xy, sizeof xy);
      break;
    }
    // An unknown answer kind cancels without reading a line, so the step handler still runs.
    host.console.Warning("prompt of unknown answer kind " + std::to_string(block->answerKind) +
                         ": cancelled");
    cancelled = true;
    break;
  }
  const std::string what = "the step handler of \"" + prompt + "\"";
  // The step handler runs for every prompt and gets 1 when it was cancelled, 0 when answered.
  CallModule(what, [&] { CallRoutine(what, block->step, cancelled ? 1 : 0, 0, 0); });
}

// Runs a command, export routine, event or start-up routine with its prompts, then checks
// what it left behind.
template <typename Call>
void RunActivity(const std::string& name, bool command, Call call) {
  HostState& host = Host();
  // The snapshots below are compared after the call. Differences are only warned about, except for
  // devices, extents and dialogs, which are also cleared.
  host.activity = name;
  host.inCommand = command;
  host.commandEnds = 0;
  int gdiBefore = LiveGdiObjects();
  int windowsBefore = LiveWindows();
  Palette paletteBefore = host.palette;
  int16_t backgroundBefore = host.header.record.backgroundColour;
  std::string directoryBefore = CurrentDirectory();
  // An armed esc holds Escape for this one activity only; it is disarmed afterwards whether or not
  // the module looked.
  if (host.escapeArmed) SetEscapeHeld(true);

  // Prompts the module raised are answered after its call returns, one at a time, inside the same
  // activity so the checks below see their effects.
  CallModule(name, call);
  while (host.pendingPrompt != nullptr) AnswerPrompt();

  SetEscapeHeld(false);
  host.escapeArmed = false;
  // A command must call CmdEnd exactly once, and any other activity must not call it at all.
  if (command && host.commandEnds != 1) {
    host.console.Warning(name + " ended with " + std::to_string(host.commandEnds) +
                         " CmdEnd calls instead of one");
  }
  if (!command && host.commandEnds != 0) {
    host.console.Warning(name + " called CmdEnd, but it is no command");
  }
  int gdiLeft = LiveGdiObjects() - gdiBefore;
  if (gdiLeft != 0)
    host.console.Warning(name + " left " + std::to_string(gdiLeft) + " GDI objects alive");
  if (!host.devices.empty()) {
    host.console.Warning(name + " left the output on a bitmap (" +
                         std::to_string(host.devices.size()) +
                         " DevUseBitmap without DevUsePrior)");
    host.devices.clear();
  }
  if (host.extentsOpen) {
    host.console.Warning(name + " left the extents open (no EndPExtents)");
    host.extentsOpen = false;
  }
  if (!host.dialogs.empty()) {
    host.console.Warning(name + " left " + std::to_string(host.dialogs.size()) +
                         " dialogs unreleased");
    host.dialogs.clear();
  }
  if (LiveWindows() != windowsBefore) host.console.Warning(name + " left windows behind");
  if (host.palette != paletteBefore || host.header.record.backgroundColour != backgroundBefore) {
    host.console.Warning(name + " left the palette or background changed");
  }
  if (CurrentDirectory() != directoryBefore) {
    host.console.Warning(name + " left the current directory at " + CurrentDirectory() + " (was " +
                         directoryBefore + ")");
  }
  host.inCommand = false;
  host.activity.clear();
  if (command) host.console.Line("end of " + name);
}

void SendEvent(int code) {
  HostState& host = Host();
  // Without a hook the event is dropped with a warning.
  if (host.registration == nullptr || host.registration->eventHook == nullptr) {
    host.console.Warning("no event hook to send event " + std::to_string(code) + " to");
    return;
  }
  XPEventHook hook = host.registration->eventHook;
  RunActivity("event " + std::to_string(code), false,
              [&] { CallRoutine("the event hook", hook, code); });
}

void RunCommand(size_t index) {
  HostState& host = Host();
  const std::string name = host.commandNames[index];
  // handlers[0] is the start-up routine, so command i is handlers[i + 1].
  if (host.registration == nullptr || host.registration->handlers == nullptr ||
      host.registration->handlers[index + 1] == nullptr) {
    host.console.Warning("no handler for " + name);
    return;
  }
  XPCommandProc handler = host.registration->handlers[index + 1];
  RunActivity(name, true, [&] { CallRoutine("the handler of " + name, handler); });
}

void RunExport(const std::string& description, const std::string& path) {
  HostState& host = Host();
  for (const ExportFormat& format : host.exports) {
    // The first format whose description matches without regard to case runs. exportFileName is
    // set before its routine so that the routine can read the target path.
    if (!EqualIgnoringCase(format.description, description)) continue;
    host.exportFileName = path;
    XPCommandProc routine = format.routine;
    const std::string what = "export \"" + format.description + "\"";
    RunActivity(what, false, [&] { CallRoutine("the routine of " + what, routine); });
    host.console.Line("end of export \"" + format.description + "\"");
    return;
  }
  ScriptError("no export format \"" + description + "\"");
}

void ShowHelp() {
  HostState& host = Host();
  std::string commands;
  for (const std::string& name : host.commandNames) commands += " " + name;
  std::string exports;
  for (const ExportFormat& format : host.exports) exports += " \"" + format.description + "\"";
  host.console.Block("help: ",
                     "commands:" + commands + "\nexport FORMAT PATH   formats:" + exports +
                         "\nesc                  Esc reads as held during the next command"
                         "\nevent N              sends event N to the module's event hook"
                         "\nlineweights on|off   lines drawn at their lineweight or one pixel wide"
                         "\nquit                 unloads the module and ends the session"
                         "\nat a point prompt: x,y or @dx,dy (from the anchor) or cancel"
                         "\nin a dialog: set ID VALUE, click ID, ok, cancel");
}

}  // namespace

bool AskLine(const std::string& question, std::string& answer) {
  HostState& host = Host();
  host.console.Ask(question);
  // The answer, or the end of the input, is echoed after the question; a read fault is also
  // reported as a script error.
  if (!host.input.Next(answer)) {
    host.console.Answer("(end of input)");
    if (!host.input.Error().empty()) ScriptError(host.input.Error());
    return false;
  }
  host.console.Answer(answer);
  return true;
}

bool StartModule(std::string& error) {
  HostState& host = Host();
  // The loader gets RunActivity for DLL_PROCESS_ATTACH so that the attach code goes through the
  // same checks as any other activity.
  auto attach = [](std::function<void()> call) { RunActivity("DLL_PROCESS_ATTACH", false, call); };
  HMODULE module = LoadModule(host.options.modulePath, attach, error);
  if (module == nullptr) return false;
  host.module = module;
  // With no registration, the start-up routine and the menu event are skipped, yet loading still
  // succeeds.
  if (host.registration == nullptr) {
    host.console.Warning("the module registered no commands");
    return true;
  }
  if (host.registration->handlers != nullptr && host.registration->handlers[0] != nullptr) {
    XPCommandProc startup = host.registration->handlers[0];
    RunActivity("start-up routine", false, [&] { CallRoutine("the start-up routine", startup); });
  }
  SendEvent(kMenuEvent);
  return true;
}

void StopModule() {
  HostState& host = Host();
  if (host.module == nullptr) return;
  auto detach = [](std::function<void()> call) { RunActivity("DLL_PROCESS_DETACH", false, call); };
  UnloadModule(static_cast<HMODULE>(host.module), detach);
  // After detach the registration should have been withdrawn; the host drops it and the export
  // formats either way.
  if (host.registration != nullptr)
    host.console.Warning("the module did not unregister its commands");
  host.registration = nullptr;
  host.exports.clear();
  host.module = nullptr;
  host.console.Line("unloaded module");
}

void RunSession() {
  HostState& host = Host();
  std::string line;
  std::vector<std::string> words;
  while (true) {
    if (host.input.IsInteractive()) host.console.Ask("command:");
    if (!host.input.Next(line)) {
      if (!host.input.Error().empty()) ScriptError(host.input.Error());
      break;
    }
    std::string trimmed = Trim(line);
    if (trimmed.empty()) continue;
    // Script lines are echoed so the log shows what ran; interactively the typed line is already
    // visible.
    if (!host.input.IsInteractive()) host.console.Line("> " + trimmed);
    if (!SplitWords(trimmed, words)) {
      ScriptError("unclosed quote");
      continue;
    }
    // trimmed is not empty and starts with no blank, so there is always at least one word.
    std::string verb = words[0];
    // The host's verbs match only with their exact word count, so a module command of the same
    // name is never reached. A verb with the wrong count falls through and fails below.
    if (verb == "quit" && words.size() == 1) break;
    if (verb == "esc" && words.size() == 1) {
      host.escapeArmed = true;
      continue;
    }
    if (verb == "help" && words.size() == 1) {
      ShowHelp();
      continue;
    }
    if (verb == "lineweights" && words.size() == 2) {
      if (words[1] != "on" && words[1] != "off") {
        ScriptError("lineweights takes on or off");
        continue;
      }
      host.options.thinLines = words[1] == "off";
      continue;
    }
    if (verb == "event" && words.size() == 2) {
      char* end = nullptr;
      long code = std::strtol(words[1].c_str(), &end, 10);
      // strtol must use the whole word; an empty word is refused separately, since end would then
      // sit at its zero.
      if (*end != '\0' || words[1].empty()) {
        ScriptError("event takes a number");
        continue;
      }
      SendEvent(static_cast<int>(code));
      continue;
    }
    if (verb == "export") {
      if (words.size() != 3) {
        ScriptError("export \"FORMAT\" PATH");
        continue;
      }
      RunExport(words[1], words[2]);
      continue;
    }
    bool ran = false;
    // Command names compare without regard to case, and only a one-word line can run a command.
    for (size_t i = 0; i < host.commandNames.size() && words.size() == 1; ++i) {
      if (EqualIgnoringCase(host.commandNames[i], verb)) {
        RunCommand(i);
        ran = true;
        break;
      }
    }
    if (!ran) ScriptError("unknown command or wrong arguments: " + trimmed);
  }
}

}  // namespace rasqethost

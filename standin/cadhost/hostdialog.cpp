/*
 * Runs a dialog the module defined as a text conversation on the session. Bind records, by control
 * id, which int32 field an edit, check box or radio button stands for. Run builds the window and
 * one Control per template control, each pointing at its template entry and its binding, calls the
 * setup routine, then reads lines until Act sets a result. Each line is rendered before and after
 * it acts, and Show prints only the lines that changed. Check boxes and radio buttons read and
 * write their field directly, while edits keep their text until CommitEdits writes them all.
 */
#include "standin/cadhost/hostdialog.h"

#include <cerrno>
#include <cstdlib>

#include "standin/cadhost/hostplatform.h"
#include "standin/cadhost/hoststate.h"
#include "standin/cadhost/routinecall.h"

namespace rasqethost {
namespace {

// Used in rendered lines and in kind-mismatch problems; any kind not listed reads as "control".
const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kGroupBox:
      return "group";
    case ControlKind::kLabel:
      return "label";
    case ControlKind::kEdit:
      return "edit";
    case ControlKind::kCheckBox:
      return "check";
    case ControlKind::kRadioButton:
      return "radio";
    case ControlKind::kPushButton:
      return "button";
  }
  return "control";
}

// A control id (-1 to 65535), or a number of seconds.
bool ParseId(const std::string& text, int& id) {
  char* end = nullptr;
  // errno is cleared first so an out-of-range number, reported as ERANGE, is rejected; "-1"
  // passes, "70000" and "12a" fail.
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < -1 || value > 65535) return false;
  id = static_cast<int>(value);
  return true;
}

// A decimal integer of at most `length` characters, sign included.
bool ParseField(const std::string& text, int length, int32_t& value) {
  // The length counts the sign: with length 4, "-123" passes and "12345" fails; a length of 0 or
  // less sets no limit.
  if (text.empty() || (length > 0 && static_cast<int>(text.size()) > length)) return false;
  char* end = nullptr;
  errno = 0;
  long long number = std::strtoll(text.c_str(), &end, 10);
  // A leading space is refused here because strtoll would otherwise skip it silently.
  if (*end != '\0' || errno != 0 || text[0] == ' ' || number < INT32_MIN || number > INT32_MAX) {
    return false;
  }
  value = static_cast<int32_t>(number);
  return true;
}

}  // namespace

HostDialog::HostDialog(const DialogTemplate& source, DialogRoutine setupRoutine)
    : dialogTemplate(source), setup(setupRoutine) {}

HostDialog::~HostDialog() {
  // Run clears window when it ends, so this only destroys a window still open.
  if (window != nullptr) DestroyDialogWindow(window);
}

bool HostDialog::Bind(int id, const Binding& binding, std::string& problem) {
  for (const ControlTemplate& control : dialogTemplate.controls) {
    if (control.id != id) continue;
    // Each bind kind may attach to one template kind only.
    ControlKind want = binding.kind == BindKind::kEdit    ? ControlKind::kEdit
                       : binding.kind == BindKind::kCheck ? ControlKind::kCheckBox
                                                          : ControlKind::kRadioButton;
    if (control.kind != want) {
      problem = "control " + std::to_string(id) + " is a " + KindName(control.kind) + ", not a " +
                KindName(want);
      return false;
    }
    if (binding.field == nullptr) {
      problem = "control " + std::to_string(id) + " is bound to a null address";
      return false;
    }
    // A repeated id is reported through problem, but the new binding still replaces the old one
    // and the call returns true.
    if (bindings.count(id) != 0) problem = "control " + std::to_string(id) + " is bound twice";
    // Run keeps pointers into this map; map entries keep their address, so a rebind changes what
    // an existing pointer sees.
    bindings[id] = binding;
    return true;
  }
  problem = "dialog " + dialogTemplate.name + " has no control " + std::to_string(id);
  return false;
}

bool HostDialog::Checked(const Control& control) const {
  const Binding* b = control.binding;
  // An unbound check box or radio button keeps its state in ownState.
  if (b == nullptr) return control.ownState;
  if (b->kind == BindKind::kCheck)
    return b->lengthOrMask != 0 && (*b->field & b->lengthOrMask) == b->lengthOrMask;
  // Radio buttons sharing one field form a group: only the one whose value the field holds shows
  // checked.
  if (b->kind == BindKind::kRadio) return *b->field == b->value;
  return false;
}

std::string HostDialog::RenderControl(const Control& c) const {
  const ControlTemplate& t = *c.control;
  std::string line = "  ";
  // A control with id -1 is printed without a number.
  if (t.id >= 0) line += std::to_string(t.id) + " ";
  line += KindName(t.kind);
  switch (t.kind) {
    case ControlKind::kEdit:
      line += " [" + c.text + "]";
      break;
    case ControlKind::kCheckBox:
      line += Checked(c) ? " [x]" : " [ ]";
      break;
    case ControlKind::kRadioButton:
      line += Checked(c) ? " (o)" : " ( )";
      break;
    default:
      break;
  }
  // An edit shows its contents in place of its caption.
  if (t.kind != ControlKind::kEdit) line += " \"" + t.caption + "\"";
  if (t.defaultButton) line += " default";
  if (!IsWindowEnabled(c.window)) line += " disabled";
  return line;
}

std::vector<std::string> HostDialog::Render() const {
  std::vector<std::string> lines;
  for (const Control& c : controls) {
    // A hidden control keeps an empty line rather than being dropped, so index i still matches
    // controls[i] when Show compares two renders.
    lines.push_back(ControlShown(c.window) ? RenderControl(c) : std::string());
  }
  return lines;
}

HostDialog::Control* HostDialog::Find(int id) {
  for (Control& c : controls) {
    if (c.control->id == id) return &c;
  }
  return nullptr;
}

void HostDialog::PushChecks() {
  for (const Control& c : controls) {
    ControlKind kind = c.control->kind;
    if (kind == ControlKind::kCheckBox || kind == ControlKind::kRadioButton) {
      SetControlChecked(c.window, Checked(c));
    }
  }
}

void HostDialog::Show(const std::vector<std::string>& before) {
  std::vector<std::string> after = Render();
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    if (after[i].empty()) {
      // A control that became hidden prints its previous line, minus the two-space indent, after
      // "(hidden)".
      Host().console.Line("  (hidden) " + before[i].substr(2));
    } else {
      Host().console.Line(after[i]);
    }
  }
}

bool HostDialog::Enable(int id, bool enable) {
  Control* c = Find(id);
  if (c == nullptr) return false;
  EnableWindow(c->window, enable ? TRUE : FALSE);
  return true;
}

int HostDialog::Run() {
  HostState& host = Host();
  window = CreateDialogWindow(static_cast<HMODULE>(host.module), dialogTemplate.name);
  if (window == nullptr) {
    host.console.Warning("dialog " + dialogTemplate.name + " cannot be built from the module");
    return 0;
  }
  // The controls are rebuilt on every run, dropping window handles left from a previous one.
  controls.clear();
  for (const ControlTemplate& t : dialogTemplate.controls) {
    Control c;
    c.control = &t;
    c.window =
        CreateControlWindow(window, static_cast<int>(controls.size()), t.id, t.visible, t.enabled);
    auto bound = bindings.find(t.id);
    // Controls with id -1 are never bound, even if a binding exists under that id.
    if (t.id >= 0 && bound != bindings.end()) {
      c.binding = &bound->second;
      if (bound->second.kind == BindKind::kEdit) {
        // An edit starts out showing its field's current value in decimal.
        c.text = std::to_string(*bound->second.field);
        SetControlText(c.window, c.text);
      }
    }
    controls.push_back(c);
  }
  // The setup routine runs once the controls exist and before PushChecks, so fields it changes are
  // what the check boxes and radio buttons first show.
  if (setup != nullptr) CallRoutine("the set-up routine of dialog " + dialogTemplate.name, setup);
  PushChecks();
  host.console.Line("dialog \"" + dialogTemplate.caption + "\" (" + dialogTemplate.name + "):");
  for (const std::string& line : Render()) {
    if (!line.empty()) host.console.Line(line);
  }

  int result = -1;
  std::string line;
  std::vector<std::string> words;
  // Only Act, or the end of input, which cancels, ends this loop.
  while (result < 0) {
    host.console.Ask("dialog>");
    if (!host.input.Next(line)) {
      host.console.Answer("(end of input: cancel)");
      result = 0;
      break;
    }
    host.console.Answer(line);
    // A line with an unclosed quote is reported and skipped.
    if (!SplitWords(line, words)) {
      ScriptError("unclosed quote");
      continue;
    }
    if (words.empty()) continue;
    Act(words, result);
  }
  host.console.Line(result == 1 ? "dialog closed with OK" : "dialog cancelled");
  DestroyDialogWindow(window);
  window = nullptr;
  // Control windows are destroyed with the dialog, so their handles are cleared with it.
  for (Control& c : controls) c.window = nullptr;
  return result;
}

void HostDialog::Act(const std::vector<std::string>& words, int& result) {
  HostState& host = Host();
  const std::string& verb = words[0];
  if (verb == "ok" && words.size() == 1) {
    if (CommitEdits()) result = 1;
    return;
  }
  if (verb == "cancel" && words.size() == 1) {
    result = 0;
    return;
  }
  int seconds = 0;
  // The seconds go through ParseId, so they range from 1 to 65535.
  if (verb == "show" && words.size() == 2 && ParseId(words[1], seconds) && seconds > 0) {
    if (!ShowDialogFor(window, seconds)) {
      host.console.Line("this host has no screen to show the dialog on");
    }
    return;
  }
  int id = 0;
  bool isSet = verb == "set" && words.size() == 3;
  bool isClick = verb == "click" && words.size() == 2;
  if (!(isSet || isClick) || !ParseId(words[1], id)) {
    ScriptError("in a dialog: set ID VALUE, click ID, show SECONDS, ok or cancel");
    return;
  }
  Control* c = Find(id);
  // Find may match a control with id -1, but such controls cannot be addressed from a line.
  if (c == nullptr || id < 0) {
    ScriptError("the dialog has no control " + words[1]);
    return;
  }
  // A hidden or disabled control takes no input, as in a real dialog.
  if (!ControlShown(c->window) || !IsWindowEnabled(c->window)) {
    host.console.Warning("control " + words[1] + " is " +
                         (ControlShown(c->window) ? "disabled" : "hidden") + ": it cannot be used");
    return;
  }
  std::vector<std::string> before = Render();
  if (isSet) {
    if (c->control->kind != ControlKind::kEdit) {
      ScriptError("control " + words[1] + " is no edit");
      return;
    }
    c->text = words[2];
    // An edit takes no more characters than its bound length.
    if (c->binding != nullptr && c->binding->lengthOrMask > 0 &&
        c->text.size() > static_cast<size_t>(c->binding->lengthOrMask)) {
      // With a bound length of 3, "set 10 12345" leaves "123".
      c->text.resize(static_cast<size_t>(c->binding->lengthOrMask));
    }
    SetControlText(c->window, c->text);
  } else {
    // Push buttons are not clicked on the window; Click alone decides what they do.
    if (c->control->kind != ControlKind::kPushButton) ClickControl(c->window);
    Click(*c, result);
    // A click can change other controls too, such as the other radio buttons sharing its field, so
    // every check is shown again.
    PushChecks();
  }
  Show(before);
}

void HostDialog::Click(Control& c, int& result) {
  const ControlTemplate& t = *c.control;
  switch (t.kind) {
    case ControlKind::kCheckBox:
      if (c.binding == nullptr) {
        c.ownState = !c.ownState;
      } else {
        // All mask bits flip together: a fully set mask is cleared, anything else, including a
        // partly set mask, becomes fully set.
        if (Checked(c)) {
          *c.binding->field &= ~c.binding->lengthOrMask;
        } else {
          *c.binding->field |= c.binding->lengthOrMask;
        }
        if (c.binding->change != nullptr) {
          CallRoutine("the change routine of control " + std::to_string(t.id), c.binding->change);
        }
      }
      break;
    case ControlKind::kRadioButton:
      if (c.binding != nullptr) {
        *c.binding->field = c.binding->value;
      } else {
        c.ownState = true;
      }
      break;
    case ControlKind::kPushButton:
      // Buttons 1 and 2 act as OK and Cancel; OK closes only when every edit commits.
      if (t.id == 1) {
        if (CommitEdits()) result = 1;
      } else if (t.id == 2) {
        result = 0;
      } else {
        Host().console.Line("button " + std::to_string(t.id) + " \"" + t.caption +
                            "\" does nothing here");
      }
      break;
    default:
      ScriptError("control " + std::to_string(t.id) + " cannot be clicked");
      break;
  }
}

// The first pass only checks, so one bad edit leaves every field unchanged and the dialog open.
bool HostDialog::CommitEdits() {
  for (Control& c : controls) {
    if (c.binding == nullptr || c.binding->kind != BindKind::kEdit) continue;
    int32_t value;
    if (!ParseField(c.text, c.binding->lengthOrMask, value)) {
      Host().console.Block("error box: ", "Please enter an integer (control " +
                                              std::to_string(c.control->id) + ").");
      return false;
    }
  }
  for (Control& c : controls) {
    if (c.binding == nullptr || c.binding->kind != BindKind::kEdit) continue;
    // This pass cannot fail, since each text already parsed in the first.
    ParseField(c.text, c.binding->lengthOrMask, *c.binding->field);
  }
  return true;
}

}  // namespace rasqethost

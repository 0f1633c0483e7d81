// Host operations for dialogs: defining one from the module's template, binding controls,
// running it, enabling controls, releasing it.
#include <algorithm>
#include <filesystem>

#include "standin/cadhost/hostdialog.h"
#include "standin/cadhost/hoststate.h"

using rasqethost::Host;
using rasqethost::HostDialog;
using rasqethost::HostState;

namespace {

// The dialog a call names, if the host defined it and has not released it.
HostDialog* Defined(XPDialog dialog, const char* operation) {
  // The search is by address among the dialogs the host still owns, so a handle that RelDlg has
  // erased, or any other pointer, warns and yields null instead of being dereferenced.
  HostState& host = Host();
  for (const auto& d : host.dialogs) {
    if (d.get() == dialog) return d.get();
  }
  host.console.Warning(std::string(operation) + " with a dialog that is not defined");
  return nullptr;
}

// EDCTL, CHKCTL and RBCTL all bind through here: an unknown dialog or any problem Bind reports
// becomes a console warning, and a duplicate binding still replaces the earlier one because Bind
// sets problem yet returns true.
void BindControl(XPDialog dialog, int id, const HostDialog::Binding& binding,
                 const char* operation) {
  HostDialog* d = Defined(dialog, operation);
  if (d == nullptr) return;
  std::string problem;
  d->Bind(id, binding, problem);
  if (!problem.empty()) Host().console.Warning(std::string(operation) + ": " + problem);
}

// EnAbCtl, DsAbCtl and GetDlgWin act only on the dialog XPDlog is running; outside a run they warn
// and get null.
HostDialog* Running(const char* operation) {
  HostState& host = Host();
  if (host.runningDialog == nullptr) {
    host.console.Warning(std::string(operation) + " while no dialog runs");
  }
  return host.runningDialog;
}

}  // namespace

extern "C" {

XPDialog WINAPI DefDlg(const char* templateName, int, int, DialogRoutine setup, int, int) {
  HostState& host = Host();
  // The resource script is read on the first DefDlg only; a failed read is remembered too, so
  // later calls just warn that the template is missing.
  if (!host.templatesRead) {
    host.templatesRead = true;
    host.templates = rasqethost::ReadResourceScript(host.options.resourcesPath);
    if (!host.templates.ok) host.console.Warning("dialog templates: " + host.templates.error);
  }
  std::string name = templateName != nullptr ? templateName : "";
  auto found = host.templates.dialogs.find(name);
  if (found == host.templates.dialogs.end()) {
    host.console.Warning("DefDlg: no dialog template \"" + name + "\" in " +
                         host.options.resourcesPath);
    return nullptr;
  }
  // The host owns the dialog; the raw pointer returned is the handle later calls match in Defined
  // until RelDlg erases it.
  host.dialogs.push_back(std::make_unique<HostDialog>(found->second, setup));
  return host.dialogs.back().get();
}

void WINAPI _EDCTL(XPDialog dialog, int id, int, int typeCode, int length, int32_t* field, int) {
  // Any type code other than 3 warns but is still bound as a 32-bit integer edit.
  if (typeCode != 3) {
    Host().console.Warning("EDCTL " + std::to_string(id) + ": type code " +
                           std::to_string(typeCode) + " is shown as an integer");
  }
  // For an edit the length goes in lengthOrMask; radio value and change routine stay empty.
  BindControl(dialog, id, {HostDialog::BindKind::kEdit, field, length, 0, nullptr}, "EDCTL");
}

void WINAPI _CHKCTL(XPDialog dialog, int id, int, int, int32_t* bits, int mask,
                    DialogRoutine change) {
  // The check box's mask travels in lengthOrMask, next to its change routine.
  BindControl(dialog, id, {HostDialog::BindKind::kCheck, bits, mask, 0, change}, "CHKCTL");
}

void WINAPI _RBCTL(XPDialog dialog, int id, int, int, int32_t* field, int value, int) {
  BindControl(dialog, id, {HostDialog::BindKind::kRadio, field, 0, value, nullptr}, "RBCTL");
}

int WINAPI _XPDlog(XPDialog dialog, HINSTANCE instance, int) {
  HostState& host = Host();
  HostDialog* d = Defined(dialog, "XPDlog");
  if (d == nullptr) return 0;
  if (instance != reinterpret_cast<HINSTANCE>(host.module)) {
    host.console.Warning("XPDlog with an instance handle that is not the module's");
  }
  if (host.runningDialog != nullptr) host.console.Warning("XPDlog while another dialog runs");
  // The dialog that was running is saved and restored after Run, so a dialog run from inside
  // another's routine leaves the outer one current when it closes.
  HostDialog* outer = host.runningDialog;
  host.runningDialog = d;
  int result = d->Run();
  host.runningDialog = outer;
  return result;
}

void WINAPI RelDlg(XPDialog dialog) {
  HostState& host = Host();
  if (Defined(dialog, "RelDlg") == nullptr) return;
  // Erasing the unique_ptr destroys the HostDialog, whose destructor removes any window it still
  // has.
  host.dialogs.erase(std::remove_if(host.dialogs.begin(), host.dialogs.end(),
                                    [&](const auto& d) { return d.get() == dialog; }),
                     host.dialogs.end());
}

void WINAPI _EnAbCtl(int id) {
  HostDialog* d = Running("EnAbCtl");
  if (d != nullptr && !d->Enable(id, true))
    Host().console.Warning("EnAbCtl of unknown control " + std::to_string(id));
}

void RASQET_AT_ZERO_CONVENTION DsAbCtl(int id) {
  HostDialog* d = Running("DsAbCtl");
  if (d != nullptr && !d->Enable(id, false))
    Host().console.Warning("DsAbCtl of unknown control " + std::to_string(id));
}

HWND WINAPI _GetDlgWin(void) {
  HostDialog* d = Running("GetDlgWin");
  return d != nullptr ? d->Window() : nullptr;
}

}  // extern "C"

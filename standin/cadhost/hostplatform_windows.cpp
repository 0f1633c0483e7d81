// The stand-in host as cadhost.exe on Windows (or wine): the real loader, keyboard, GDI and
// dialog manager. The module's DllMain runs inside LoadLibrary and FreeLibrary.
#include <io.h>
#include <windows.h>

#include <cctype>
#include <cstring>
#include <set>

#include "standin/cadhost/hostplatform.h"
#include "standin/cadhost/hoststate.h"
#include "standin/cadhost/routinecall.h"

namespace rasqethost {
namespace {

// A dialog procedure that handles no message, so the dialog manager's default handling applies to
// each one.
INT_PTR CALLBACK IgnoreDialogMessages(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

// An EnumThreadWindows callback. The LPARAM is the address of an int count, and returning TRUE
// keeps the enumeration going.
BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

// The keyboard state the host last made up for Esc.
bool escapeHeld = false;

// Makes a real key press or release through SendInput, so the system's key state changes as it
// would for a typed Esc.
void SendEscape(bool down) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VK_ESCAPE;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
}

}  // namespace

HMODULE LoadModule(const std::string& path,
                   const std::function<void(std::function<void()>)>& attach, std::string& error) {
  HMODULE module = nullptr;
  Host().console.Line("loaded module " + path);
  // LoadLibraryA runs DllMain's attach itself, so the whole load goes inside the `attach` wrapper.
  // On failure the system error number goes into the message.
  attach([&] { module = LoadLibraryA(path.c_str()); });
  if (module == nullptr) {
    error = "cannot load module " + path + " (error " + std::to_string(GetLastError()) + ")";
  }
  return module;
}

void UnloadModule(HMODULE module, const std::function<void(std::function<void()>)>& detach) {
  // FreeLibrary runs DllMain's detach itself, so it is all that `detach` wraps.
  detach([&] { FreeLibrary(module); });
}

HMODULE HostModuleOffering(const HostOptions&) {
  // The optional entry points are exports of cadhost.exe (cadhost-exports.def).
  return GetModuleHandleA(nullptr);
}

void SetEscapeHeld(bool held) {
  // Input is sent only when the state changes, so repeated calls with the same value queue no
  // duplicate key events. escapeHeld starts false, which matches a released key.
  if (held == escapeHeld) return;
  escapeHeld = held;
  SendEscape(held);
}

void SetBitmapPixelLimit(long long pixels) {
  // The real GDI has no limit of ours, so a positive request only warns.
  if (pixels > 0) Host().console.Warning("--max-bitmap-pixels needs the Linux stand-in's GDI");
}

int LiveGdiObjects() {
  // Counts the GDI objects of the whole process as Windows reports them, not only the module's.
  return static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
}

int LiveWindows() {
  int count = 0;
  // EnumThreadWindows visits only the calling thread's top-level windows, so dialog controls are
  // not counted here.
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

std::string CurrentDirectory() {
  char cwd[MAX_PATH * 4];
  DWORD length = GetCurrentDirectoryA(sizeof cwd, cwd);
  // A return of 0 means failure, and a return of at least the buffer size is the length needed.
  // Both give an empty string.
  return length > 0 && length < sizeof cwd ? cwd : "";
}

std::string FullPath(const std::string& name) {
  // A drive letter in the second place ("C:...") or a leading pair of backslashes counts as full.
  // For example, "a.dxf" in C:\work gives C:\work\a.dxf.
  bool full = name.size() >= 2 && (name[1] == ':' || (name[0] == '\\' && name[1] == '\\'));
  if (name.empty() || full) return name;
  std::string cwd = CurrentDirectory();
  if (cwd.empty()) return name;
  if (cwd.back() != '\\') cwd += '\\';
  return cwd + name;
}

// Warns once per routine: the static set remembers routines already reported, so a routine called
// many times gives one warning. The expected and popped counts are bytes of arguments.
void ReportUnbalancedCall(const std::string& what, void (*routine)(), int expected, int popped) {
  static std::set<void (*)()> reported;
  if (!reported.insert(routine).second) return;
  Host().console.Warning(what + " is not stdcall: it took " + std::to_string(popped) +
                         " bytes of arguments off the stack, not " + std::to_string(expected));
}

bool IsTerminal(std::FILE* stream) {
  return _isatty(_fileno(stream)) != 0;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

HWND CreateDialogWindow(HMODULE module, const std::string& templateName) {
  // Looks the template up by name among the module's dialog resources, and returns null when there
  // is none.
  HRSRC found = FindResourceA(module, templateName.c_str(), MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (found == nullptr) return nullptr;
  auto* dialogTemplate = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(module, found)));
  // The dialog is created modeless with a procedure that ignores messages, so it exists without a
  // message loop until ShowDialogFor runs one.
  return CreateDialogIndirectParamA(module, dialogTemplate, nullptr, IgnoreDialogMessages, 0);
}

HWND CreateControlWindow(HWND dialog, int index, int, bool, bool) {
  // The dialog manager made the controls in template order.
  HWND control = GetWindow(dialog, GW_CHILD);
  // Walks the dialog's children in order from the first, taking `index` steps, and an index past
  // the last gives null. The id, visible and enabled arguments are not used, because the template
  // already set them.
  for (int i = 0; i < index && control != nullptr; ++i) control = GetWindow(control, GW_HWNDNEXT);
  return control;
}

void DestroyDialogWindow(HWND dialog) {
  DestroyWindow(dialog);
}

bool ControlShown(HWND control) {
  // Reads the control's own WS_VISIBLE bit rather than IsWindowVisible, which also needs every
  // parent to be shown.
  return (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool ShowDialogFor(HWND dialog, int seconds) {
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);
  // Unsigned tick arithmetic, with the signed difference, stays right across GetTickCount's wrap.
  // For example, at tick 3000 with seconds = 2, end is 5000 and the loop runs while fewer than
  // 2000 ms have passed.
  DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // IsDialogMessageA handles the dialog's keyboard navigation, and other messages go to their
      // own windows. Sleep(50) keeps the wait from spinning.
      if (!IsDialogMessageA(dialog, &message)) DispatchMessageA(&message);
    }
    Sleep(50);
  }
  // The dialog is hidden again but not destroyed, so its controls stay usable.
  ShowWindow(dialog, SW_HIDE);
  return true;
}

void SetControlText(HWND control, const std::string& text) {
  SetWindowTextA(control, text.c_str());
}

void ClickControl(HWND control) {
  // BM_CLICK makes the button act as if clicked with the mouse, including the notification it
  // sends its dialog.
  SendMessageA(control, BM_CLICK, 0, 0);
}

void SetControlChecked(HWND control, bool checked) {
  SendMessageA(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace rasqethost

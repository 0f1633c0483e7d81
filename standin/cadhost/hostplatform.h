// What the stand-in host does differently on Linux (with the Win32 stand-in) and on Windows
// (cadhost.exe, with the real system): loading the module, the keyboard, the count of live
// GDI objects and windows, the current directory, terminals, and the windows of a dialog.
#ifndef RASQET_STANDIN_CADHOST_HOSTPLATFORM_H
#define RASQET_STANDIN_CADHOST_HOSTPLATFORM_H

#include <cstdio>
#include <functional>
#include <string>

#include "host/hostinterface.h"

namespace rasqethost {

struct HostOptions;

// Loads the module; `attach` runs the module's DllMain for DLL_PROCESS_ATTACH (the Windows
// loader calls it from inside LoadLibrary, the Linux host right after dlopen). Null and
// `error` set when the module cannot be loaded.
HMODULE LoadModule(const std::string& path,
                   const std::function<void(std::function<void()>)>& attach, std::string& error);
// Runs DllMain for DLL_PROCESS_DETACH through `detach` and unloads the module.
void UnloadModule(HMODULE module, const std::function<void(std::function<void()>)>& detach);

// This executable's module handle, as the module's GetProcAddress takes it; offers the
// optional entry points the options allow.
HMODULE HostModuleOffering(const HostOptions& options);

// Makes GetAsyncKeyState report Esc as held (or no longer).
void SetEscapeHeld(bool held);
int LiveGdiObjects();
// Largest bitmap, in pixels, GDI will make (0: no limit of ours); only the stand-in has one.
void SetBitmapPixelLimit(long long pixels);
int LiveWindows();

std::string CurrentDirectory();
// A name made full with the current directory; a full name stays as it is.
std::string FullPath(const std::string& name);
bool IsTerminal(std::FILE* stream);
bool EqualIgnoringCase(const std::string& a, const std::string& b);

// A dialog's window and its controls' windows, in template order.
HWND CreateDialogWindow(HMODULE module, const std::string& templateName);
HWND CreateControlWindow(HWND dialog, int index, int id, bool visible, bool enabled);
void DestroyDialogWindow(HWND dialog);
// A session's "set" and "click" lines, also sent to the control's window where it is real.
void SetControlText(HWND control, const std::string& text);
void ClickControl(HWND control);
// A check box's or radio button's state as the host keeps it, shown by a real control.
void SetControlChecked(HWND control, bool checked);
// Shown by its own style: the dialog itself may never be shown on the screen.
bool ControlShown(HWND control);
// Puts the dialog on the screen for a while, where there is one (a picture of it can then be
// taken); false where the host has no screen.
bool ShowDialogFor(HWND dialog, int seconds);

}  // namespace rasqethost

#endif

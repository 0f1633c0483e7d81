// The stand-in host on Linux: the module is a shared library, and windows, keys and GDI
// objects live in the Win32 stand-in.
#include <dlfcn.h>
#include <standin/win32standin.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>

#include "standin/cadhost/hostplatform.h"
#include "standin/cadhost/hoststate.h"
#include "standin/cadhost/optionalentries.h"

namespace rasqethost {
namespace {

// Looks up DllMain by name; the memcpy moves the object pointer dlsym returns into a function
// pointer, because standard C++ has no direct cast between the two. The result is null when the
// library exports no DllMain.
typedef BOOL(WINAPI* DllEntry)(HINSTANCE, DWORD, LPVOID);

DllEntry EntryOf(void* module) {
  void* entry = dlsym(module, "DllMain");
  DllEntry dllMain = nullptr;
  if (entry != nullptr) std::memcpy(&dllMain, &entry, sizeof dllMain);
  return dllMain;
}

void Offer(HMODULE host, const char* name, FARPROC routine) {
  StandinExportProc(host, name, routine);
}

}  // namespace

HMODULE LoadModule(const std::string& path,
                   const std::function<void(std::function<void()>)>& attach, std::string& error) {
  // RTLD_NOW resolves every symbol at once, so a missing import fails here and not in the middle
  // of a command. RTLD_LOCAL keeps the module's symbols from resolving libraries loaded later.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    error = "cannot load module " + path + ": " + (why != nullptr ? why : "?");
    return nullptr;
  }
  DllEntry dllMain = EntryOf(module);
  if (dllMain == nullptr) {
    // A library without DllMain is closed again, and the caller gets null with the message.
    dlclose(module);
    error = "module " + path + " has no entry point DllMain";
    return nullptr;
  }
  Host().console.Line("loaded module " + path);
  // DllMain runs inside the caller's `attach` wrapper, after dlopen has returned. A result other
  // than TRUE only warns, and the module stays loaded.
  attach([&] {
    if (dllMain(reinterpret_cast<HINSTANCE>(module), DLL_PROCESS_ATTACH, nullptr) != TRUE) {
      Host().console.Warning("DllMain reported failure on DLL_PROCESS_ATTACH");
    }
  });
  return reinterpret_cast<HMODULE>(module);
}

void UnloadModule(HMODULE module, const std::function<void(std::function<void()>)>& detach) {
  DllEntry dllMain = EntryOf(module);
  // DETACH runs before dlclose, while the module's code is still mapped.
  detach([&] { dllMain(reinterpret_cast<HINSTANCE>(module), DLL_PROCESS_DETACH, nullptr); });
  dlclose(module);
}

HMODULE HostModuleOffering(const HostOptions& options) {
  HMODULE host = reinterpret_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
  FARPROC routine;
  if (options.sysvarEntry) {
    auto sysvar = &HostGetSysVAdr;
    // The same memcpy route, from a typed function pointer to FARPROC.
    std::memcpy(&routine, &sysvar, sizeof routine);
    Offer(host, "_GetSysVAdr@4", routine);
  }
  if (options.paletteEntry) {
    auto palette = &HostGetPalAdr;
    std::memcpy(&routine, &palette, sizeof routine);
    Offer(host, "_GetPalAdr@0", routine);
  }
  return host;
}

void SetEscapeHeld(bool held) {
  StandinSetKeyDown(VK_ESCAPE, held ? TRUE : FALSE);
}

void SetBitmapPixelLimit(long long pixels) {
  StandinSetBitmapPixelLimit(pixels);
}

int LiveGdiObjects() {
  return StandinLiveGdiObjects();
}

int LiveWindows() {
  return StandinLiveWindows();
}

std::string CurrentDirectory() {
  char cwd[4096];
  // Gives an empty string when getcwd fails, including when the path does not fit in 4096 bytes.
  return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
}

std::string FullPath(const std::string& name) {
  // Only a leading '/' counts as full, and an empty name comes back empty. For example, "a.dxf" in
  // /tmp gives "/tmp/a.dxf", and with no current directory the name stays as it is.
  if (name.empty() || name[0] == '/') return name;
  std::string cwd = CurrentDirectory();
  return cwd.empty() ? name : cwd + "/" + name;
}

bool IsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) != 0;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

HWND CreateDialogWindow(HMODULE, const std::string&) {
  return StandinCreateWindow(nullptr, 0, TRUE, TRUE);
}

HWND CreateControlWindow(HWND dialog, int, int id, bool visible, bool enabled) {
  return StandinCreateWindow(dialog, id, visible ? TRUE : FALSE, enabled ? TRUE : FALSE);
}

void DestroyDialogWindow(HWND dialog) {
  StandinDestroyWindow(dialog);
}

bool ControlShown(HWND control) {
  return IsWindowVisible(control) != FALSE;
}

// There is no screen on this side, so nothing is shown and the caller learns that from false.
bool ShowDialogFor(HWND, int) {
  return false;
}

void SetControlText(HWND, const std::string&) {}

void SetControlChecked(HWND, bool) {}

void ClickControl(HWND) {}

}  // namespace rasqethost

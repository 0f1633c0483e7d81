// A module that stands for another plug-in loaded before ours: built with MinGW's shared
// run-time, it brings libwinpthread-1.dll and libgcc_s_dw2-1.dll (copied beside it) into the
// host's process, then loads rasqet.dll, whose own DllMain registers its commands with the
// host. cadhost.exe takes this DLL as its --module; every command, export and event it then
// runs is rasqet.dll's. (Its dialogs are not: the host looks for dialog templates in this
// DLL, which has none.)
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// What DllMain loaded, in order; freed in the reverse order.
const char* const kBeside[] = {"libwinpthread-1.dll", "libgcc_s_dw2-1.dll"};
HMODULE loaded[3];
int loadedCount = 0;

bool Load(const char* path) {
  HMODULE module = LoadLibraryA(path);
  if (module == nullptr) {
    std::fprintf(stderr, "proxy module: cannot load %s (error %lu)\n", path, GetLastError());
    return false;
  }
  loaded[loadedCount++] = module;
  return true;
}

// The folder of this DLL, with its trailing backslash.
bool OwnFolder(HINSTANCE self, char* folder, size_t size) {
  DWORD length = GetModuleFileNameA(self, folder, static_cast<DWORD>(size));
  if (length == 0 || length >= size) return false;
  char* slash = std::strrchr(folder, '\\');
  if (slash == nullptr) return false;
  slash[1] = '\0';
  return true;
}

void FreeAll() {
  while (loadedCount > 0) FreeLibrary(loaded[--loadedCount]);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char folder[MAX_PATH];
    if (!OwnFolder(instance, folder, sizeof folder)) return FALSE;
    for (const char* name : kBeside) {
      char path[MAX_PATH * 2];
      std::snprintf(path, sizeof path, "%s%s", folder, name);
      if (!Load(path)) {
        FreeAll();
        return FALSE;
      }
    }
    if (!Load(RASQET_DLL)) {
      FreeAll();
      return FALSE;
    }
  } else if (reason == DLL_PROCESS_DETACH) {
    FreeAll();
  }
  return TRUE;
}

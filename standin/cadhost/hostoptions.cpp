/*
 * Reads the command line into HostOptions and then fills in the paths it left empty.
 * ParseHostOptions walks argv once: each option sets a flag or takes the next argument, and any it
 * does not know is offered to ParseExportOption, which may consume it. After the loop it rejects
 * export settings without --export, and --export together with --script. ResolveDefaultPaths has
 * to run after parsing, because the resources default depends on the module path and the registry
 * default on whether an export was requested.
 */
#include "standin/cadhost/hostoptions.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace rasqethost {
namespace {

// value is written even on failure; the whole text must be the number, so "12x" and "" fail.
bool ParseInt(const std::string& text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && errno == 0 && value >= low && value <= high;
}

// "none" only clears clipboardStored; otherwise the text splits at its first 'x' into a width and
// height of 1 to 100000, as in "800x600", leaving clipboardStored as it was.
bool ParseClipboard(const std::string& text, HostOptions& options) {
  if (text == "none") {
    options.clipboardStored = false;
    return true;
  }
  size_t x = text.find('x');
  long long w, h;
  if (x == std::string::npos || !ParseInt(text.substr(0, x), 1, 100000, w) ||
      !ParseInt(text.substr(x + 1), 1, 100000, h)) {
    return false;
  }
  options.clipboardWidth = static_cast<int>(w);
  options.clipboardHeight = static_cast<int>(h);
  return true;
}

}  // namespace

const char* HostUsage() {
  return "usage: rasqet-host [options]\n"
         "A stand-in CAD host: loads the Rasqet module and runs a session of commands read\n"
         "from a script or typed in.\n"
         "  --module PATH         the module (default: librasqet.so next to rasqet-host,\n"
         "                        else the one of the build)\n"
         "  --drawing FILE.dxf    an ASCII DXF drawing instead of the built-in sample\n"
         "  --script FILE         session lines from FILE instead of standard input\n"
         "  --registry FILE       the registry file (default:\n"
         "                        $XDG_CONFIG_HOME/rasqet-host/registry.reg)\n"
         "  --resources FILE      the module's resource script (default: rasqet.rc next to\n"
         "                        the module, else the one in the source tree)\n"
         "  --clipboard WxH|none  the host's clipboard size (default 1024x768); none: the\n"
         "                        host's registry holds no clipboard settings\n"
         "  --no-sysvar-entry     offer no \"_GetSysVAdr@4\"\n"
         "  --no-palette-entry    offer no \"_GetPalAdr@0\"\n"
         "  --background INDEX    the drawing's background colour index (default 15, white)\n"
         "  --max-bitmap-pixels N GDI makes no bitmap of more than N pixels\n"
         "  --far-edge exclusive|inclusive\n"
         "                        SetBMView's window edges on the rectangle's pixel edges (the\n"
         "                        default) or on its outer pixels' centres\n"
         "  --thin-lines          every line one pixel wide, as with lineweights not shown\n"
         "  --strict              exit with status 3 if any warning was given\n"
         "A picture in one command, instead of a session (the registry is kept in memory\n"
         "unless --registry names one):\n"
         "  --export FILE         the whole drawing (or --section) into FILE.png, .jpg or .bmp\n"
         "  --size WxH            its size (default: the clipboard's, 1024x768)\n"
         "  --section X0,Y0,X1,Y1 a section, as WBSM writes it\n"
         "  --quality N           JPEG quality 1 to 100 (default 75)\n"
         "  --progressive         progressive JPEG\n"
         "  --black-and-white     black on white\n"
         "  --spare normal|blank|crop  what fills the picture beside the drawing\n"
         "  --png-level 1|-1|9    fast, default or maximum PNG compression\n"
         "  --times               start each line with the milliseconds since the start\n"
         "  --help                this text\n"
         "Exit status: 0 done, 1 could not start (or --export wrote no whole file), 2 bad\n"
         "command line or script line, 3 warnings with --strict.\n";
}

// Stops at the first bad option with error set; an option given twice keeps its last value.
bool ParseHostOptions(int argc, char** argv, HostOptions& options, bool& help, std::string& error) {
  help = false;
  bool exportSettings = false;  // an option of --export's was given
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the option and advances i past it, so the loop never reads a value
    // as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string text;
    long long number;
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--module") {
      if (!value(options.modulePath)) return false;
    } else if (arg == "--drawing") {
      if (!value(options.drawingPath)) return false;
    } else if (arg == "--script") {
      if (!value(options.scriptPath)) return false;
    } else if (arg == "--registry") {
      if (!value(options.registryPath)) return false;
    } else if (arg == "--resources") {
      if (!value(options.resourcesPath)) return false;
    } else if (arg == "--clipboard") {
      if (!value(text)) return false;
      if (!ParseClipboard(text, options)) {
        error = "--clipboard takes WIDTHxHEIGHT or none, not " + text;
        return false;
      }
    } else if (arg == "--no-sysvar-entry") {
      options.sysvarEntry = false;
    } else if (arg == "--no-palette-entry") {
      options.paletteEntry = false;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--thin-lines") {
      options.thinLines = true;
    } else if (arg == "--times") {
      options.times = true;
    } else if (arg == "--background") {
      if (!value(text)) return false;
      if (!ParseInt(text, 0, 255, number)) {
        error = "--background takes a colour index 0 to 255";
        return false;
      }
      options.background = static_cast<int>(number);
    } else if (arg == "--max-bitmap-pixels") {
      if (!value(text)) return false;
      // The pixel limit may go up to 2 to the 40th.
      if (!ParseInt(text, 1, 1LL << 40, number)) {
        error = "--max-bitmap-pixels takes a positive number";
        return false;
      }
      options.bitmapPixelLimit = number;
    } else if (arg == "--far-edge") {
      if (!value(text)) return false;
      if (text != "exclusive" && text != "inclusive") {
        error = "--far-edge takes exclusive or inclusive";
        return false;
      }
      options.farEdgeInclusive = text == "inclusive";
    } else {
      bool taken = false;
      // ParseExportOption gets i by reference so it can consume a value; taken stays false when
      // the option is not one of its own.
      if (!ParseExportOption(argc, argv, i, options.exportCommand, taken, error)) return false;
      if (!taken) {
        error = "unknown option " + arg;
        return false;
      }
      // --export alone is not a setting; any other export option counts, so that "--size 800x600"
      // without --export is refused after the loop.
      exportSettings = exportSettings || arg != "--export";
    }
  }
  if (exportSettings && options.exportCommand.path.empty()) {
    error = "the picture's settings go with --export FILE";
    return false;
  }
  if (!options.exportCommand.path.empty() && !options.scriptPath.empty()) {
    error = "--export makes its own session: no --script with it";
    return false;
  }
  return true;
}

void ResolveDefaultPaths(HostOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ignored;
#if defined(_WIN32)
  char selfName[MAX_PATH * 4] = "";
  // Finds the running executable's path, used to look for the module beside it.
  GetModuleFileNameA(nullptr, selfName, sizeof selfName);
  fs::path self = selfName;
  const char moduleFile[] = "rasqet.dll";
#else
  // If the link cannot be read, self is empty and the module default becomes a bare file name,
  // resolved against the working directory.
  fs::path self = fs::read_symlink("/proc/self/exe", ignored);
  const char moduleFile[] = "librasqet.so";
#endif
  if (options.modulePath.empty()) {
    fs::path beside = self.parent_path() / moduleFile;
#ifdef RASQET_MODULE_BUILD_PATH
    // The build's module is used only when none lies beside the executable.
    options.modulePath = fs::exists(beside, ignored) ? beside.string() : RASQET_MODULE_BUILD_PATH;
#else
    options.modulePath = beside.string();
#endif
  }
  if (options.resourcesPath.empty()) {
    // The resource script is looked for beside the module, whether its path was given or defaulted
    // above.
    fs::path beside = fs::path(options.modulePath).parent_path() / "rasqet.rc";
#ifdef RASQET_RESOURCE_SCRIPT
    options.resourcesPath = fs::exists(beside, ignored) ? beside.string() : RASQET_RESOURCE_SCRIPT;
#else
    options.resourcesPath = beside.string();
#endif
  }
  // A one-command export starts from the module's defaults and keeps nothing.
  if (options.registryPath.empty() && options.exportCommand.path.empty()) {
    // The default registry file applies only when no registry was named and no export was
    // requested.
    options.registryPath = Registry::DefaultPath();
  }
}

}  // namespace rasqethost

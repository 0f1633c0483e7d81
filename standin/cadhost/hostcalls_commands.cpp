// Host operations for registration, commands and prompts, messages and the status line,
// host strings, file names and the registry.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "standin/cadhost/hostplatform.h"
#include "standin/cadhost/hoststate.h"
#include "standin/cadhost/session.h"

using rasqethost::Host;
using rasqethost::HostState;

namespace {

constexpr size_t kNameBuffer = 256;  // the module's file-name buffers, NUL included
constexpr int kKeyPathString = 3053;
constexpr int kExportFileString = 3307;
// The numbers that RMGetValue accepts in place of a key path and a value name for the clipboard
// settings.
constexpr uintptr_t kClipboardKey = 3512;
constexpr uintptr_t kClipboardValue = 3420;

// Values below 0x10000 are taken as numbers given in place of a string pointer, so they are only
// compared, never read.
bool IsHostStringNumber(const void* p) {
  return reinterpret_cast<uintptr_t>(p) < 0x10000;
}

std::string Number(double value) {
  char text[64];
  // %g keeps six significant digits, so 12.3456789 shows as 12.3457.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// "!01" to "!09" take the numbers at values[0] to values[8].
std::string FormatStatus(const StatusLineDescriptor& d) {
  // For example, "row !01 of !02" with values {3, 7} gives "row 3 of 7"; without values each
  // marker becomes "?", and other ! sequences pass through unchanged.
  std::string out;
  const char* text = d.text;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    if (text[i] == '!' && text[i + 1] == '0' && text[i + 2] >= '1' && text[i + 2] <= '9') {
      out += d.values != nullptr ? std::to_string(d.values[text[i + 2] - '1']) : "?";
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Refuses, with a warning that names the operation, a request the host cannot serve. Differing
// size and sizeAgain only warn, and size is the one used afterwards.
bool ValidRequest(const RMValueSpec* request, const char* operation) {
  HostState& host = Host();
  if (request == nullptr) {
    host.console.Warning(std::string(operation) + " without a request");
    return false;
  }
  if (request->root != HKEY_CURRENT_USER) {
    host.console.Warning(std::string(operation) + " for a root other than HKEY_CURRENT_USER");
    return false;
  }
  if (request->keyPath == nullptr || request->valueName == nullptr || request->data == nullptr ||
      request->size < 0) {
    host.console.Warning(std::string(operation) + " with a null key, name or data address");
    return false;
  }
  if (request->size != request->sizeAgain) {
    host.console.Warning(std::string(operation) + " with two different sizes (" +
                         std::to_string(request->size) + ", " + std::to_string(request->sizeAgain) +
                         ")");
  }
  return true;
}

std::string KeyName(const char* path) {
  return std::string("HKEY_CURRENT_USER\\") + path;
}

}  // namespace

extern "C" {

void WINAPI _XPRegCmd(XPRegBlock* block) {
  HostState& host = Host();
  if (block == nullptr) {
    host.console.Warning("XPRegCmd without a block");
    return;
  }
  // The new block replaces the old one even after the warning.
  if (host.registration != nullptr) host.console.Warning("XPRegCmd called again before XPUnregCmd");
  host.registration = block;
  host.commandNames.clear();
  std::string list;
  // The names are NUL-terminated and end with an empty name, so "LOAD\0SAVE\0\0" registers LOAD
  // and SAVE; without that end, the cap stops after 257 names.
  for (const char* name = block->commandNames; name != nullptr && *name != '\0';
       name += std::strlen(name) + 1) {
    host.commandNames.emplace_back(name);
    list += " " + std::string(name);
    if (host.commandNames.size() > 256) {
      host.console.Warning("the command name list does not end");
      break;
    }
  }
  // A missing handler table only warns; the registration is still kept.
  if (block->handlers == nullptr) host.console.Warning("XPRegCmd without a handler table");
  block->hostModule = host.hostModule;
  host.console.Line("registered commands:" + list);
}

void WINAPI _XPUnregCmd(XPRegBlock* block) {
  HostState& host = Host();
  // Only the block registered last can be unregistered; any other block leaves the registration in
  // place.
  if (block == nullptr || block != host.registration) {
    host.console.Warning("XPUnregCmd with a block that is not the registered one");
    return;
  }
  host.registration = nullptr;
  host.console.Line("unregistered commands");
}

void WINAPI _XPRegExport(XPCommandProc routine, const char* description, const char* extension) {
  HostState& host = Host();
  if (routine == nullptr || description == nullptr || extension == nullptr) {
    host.console.Warning("XPRegExport with a null routine, description or extension");
    return;
  }
  // Kept in order of registration; the same routine or extension may appear more than once.
  host.exports.push_back({routine, description, extension});
  host.console.Line(std::string("registered export \"") + description + "\" (" + extension + ")");
}

void WINAPI _ReqData(ReqDataBlock* request) {
  // Only records the request as the pending prompt, which the session answers later through its
  // step handler; a new request replaces one still waiting, after a warning.
  HostState& host = Host();
  if (request == nullptr || request->answer == nullptr || request->prompts == nullptr ||
      request->prompts[0] == nullptr || request->step == nullptr) {
    host.console.Warning("ReqData with a null answer, prompt or step handler");
    return;
  }
  // Any other size is accepted after a warning.
  if (request->size != 49) {
    host.console.Warning("ReqData block of size " + std::to_string(request->size));
  }
  if (host.pendingPrompt != nullptr) {
    host.console.Warning("ReqData while the prompt \"" +
                         std::string(host.pendingPrompt->prompts[0]) + "\" still waits");
  }
  host.pendingPrompt = request;
}

void WINAPI _CmdEnd(void) {
  HostState& host = Host();
  if (!host.inCommand) host.console.Warning("CmdEnd outside a command (in " + host.activity + ")");
  // Counted even outside a command, after the warning.
  ++host.commandEnds;
}

void WINAPI _StatusMsg(const char* text) {
  // A null text clears the status line, as an empty one does.
  Host().console.Status(text != nullptr ? text : "");
}

void WINAPI _FormSt(const StatusLineDescriptor* descriptor, int mode) {
  HostState& host = Host();
  if (descriptor == nullptr || descriptor->text == nullptr) {
    host.console.Warning("FormSt without a text");
    return;
  }
  // Other modes only warn; the text is formatted the same way.
  if (mode != 11) host.console.Warning("FormSt with mode " + std::to_string(mode));
  host.console.Status(FormatStatus(*descriptor));
}

void WINAPI _ErrorBox(const char* text) {
  Host().console.Block("error box: ", text != nullptr ? text : "(null)");
}

void WINAPI _InfoBox(const char* text) {
  Host().console.Block("info box: ", text != nullptr ? text : "(null)");
}

// Returns either a string literal, the host's exportFileName buffer (valid until that string
// changes) or an empty literal for unknown numbers.
const char* WINAPI _RscAdr(int number) {
  HostState& host = Host();
  if (number == kKeyPathString) return "Software\\CadHost";
  if (number == kExportFileString) return host.exportFileName.c_str();
  host.console.Warning("RscAdr of unknown host string " + std::to_string(number));
  return "";
}

// Returns 1 with the full chosen name in the module's buffer, or 0 on cancel, when no answer can
// be read, or when the buffer is missing.
int WINAPI _GetSaveFN(const char* title, SaveFNSpec* request) {
  HostState& host = Host();
  if (request == nullptr || request->fileName == nullptr) {
    host.console.Warning("GetSaveFN without a file name buffer");
    return 0;
  }
  std::string types, first;
  // typeList holds pairs of NUL-terminated description and pattern, ended by an empty description;
  // a list that ends right after a description gets an empty pattern and stops there.
  for (const char* p = request->typeList; p != nullptr && *p != '\0';) {
    std::string description = p;
    p += description.size() + 1;
    std::string pattern = *p != '\0' ? p : "";
    p += pattern.size() + (*p != '\0' ? 1 : 0);
    types += (types.empty() ? "" : ", ") + description + " (" + pattern + ")";
  }
  std::string folder = rasqethost::CurrentDirectory();
  if (folder.empty()) folder = "?";
  std::string extension = request->defaultExtension != nullptr ? request->defaultExtension : "";
  host.console.Line("save dialog \"" + std::string(title != nullptr ? title : "") + "\" in " +
                    folder + ": " + types + "; default extension " + extension + "; proposed \"" +
                    request->fileName + "\"");
  std::string answer;
  // Asks until a usable name, cancel or no answer comes; a bad answer reports a script error and
  // asks again.
  while (true) {
    if (!rasqethost::AskLine("file name:", answer)) return 0;
    std::vector<std::string> words;
    if (answer == "cancel") return 0;
    if (!rasqethost::SplitWords(answer, words) || words.size() != 1) {
      rasqethost::ScriptError("a file name (in quotes if it has blanks) or cancel");
      continue;
    }
    std::string name = words[0];
    // Like the system's save dialog: the default extension is added to a bare name, and
    // the chosen name comes back complete.
    std::string base = std::filesystem::path(name).filename().string();
    // "plan" with default extension png becomes "plan.png", while "plan.v2" already has a dot and
    // gets nothing added.
    if (base.find('.') == std::string::npos && !extension.empty()) name += "." + extension;
    name = rasqethost::FullPath(name);
    // The limit leaves room for the NUL, so at most 255 characters are copied.
    if (name.size() >= kNameBuffer) {
      rasqethost::ScriptError("the name is longer than " + std::to_string(kNameBuffer - 1) +
                              " characters");
      continue;
    }
    std::memcpy(request->fileName, name.c_str(), name.size() + 1);
    // The type value: the position of the type whose pattern matches the extension.
    if (request->typeValue != nullptr) {
      // With patterns "*.bmp" then "*.png" and the name "a.png", ".png" matches at index 1
      // ignoring case, so typeValue becomes 2; with no match, typeValue keeps the module's value.
      int index = 0;
      for (const char* p = request->typeList; p != nullptr && *p != '\0'; ++index) {
        p += std::strlen(p) + 1;
        std::string pattern = p;
        p += pattern.size() + (*p != '\0' ? 1 : 0);
        std::string ext = std::filesystem::path(name).extension().string();
        if (pattern.size() > 1 && rasqethost::EqualIgnoringCase(pattern.substr(1), ext)) {
          *request->typeValue = index + 1;
        }
      }
    }
    return 1;
  }
}

void WINAPI _NewCsrOrg(float x, float y) {
  HostState& host = Host();
  // The anchor is kept as the floats the module passed.
  host.hasAnchor = true;
  host.anchorX = x;
  host.anchorY = y;
  host.console.Line("anchor: " + Number(x) + "," + Number(y));
}

void RASQET_AT_ZERO_CONVENTION FullFileName(const char* source, char* destination) {
  HostState& host = Host();
  if (source == nullptr || destination == nullptr) {
    host.console.Warning("FullFileName with a null buffer");
    return;
  }
  // The result is built in a separate string first, so destination may be the same buffer as
  // source; destination must hold kNameBuffer bytes.
  std::string full = rasqethost::FullPath(source);
  if (full.size() >= kNameBuffer) {
    // The module's buffers hold 255 characters: keep the name as given rather than cut it.
    host.console.Warning("FullFileName: the full name is too long; the name stays as given");
    full = source;
    // When even the given name does not fit, destination is left untouched.
    if (full.size() >= kNameBuffer) return;
  }
  std::memmove(destination, full.c_str(), full.size() + 1);
}

// The raw text is stored in menuText and shown with each CR LF as one line break, with warnings
// for a missing final CR LF or a bare LF.
void RASQET_AT_ZERO_CONVENTION AddMenu(const char* menuText) {
  HostState& host = Host();
  if (menuText == nullptr) {
    host.console.Warning("AddMenu without a menu text");
    return;
  }
  std::string text = menuText, shown;
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) {
    host.console.Warning("the menu text does not end with CR LF");
  }
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops the CR of each CR LF pair; the LF is kept as the line break shown.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      host.console.Warning("a menu line ends without CR");
    }
    shown += text[i];
  }
  // The final line break is dropped so that the shown block does not end with an empty line.
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  host.menuText = text;
  host.console.Block("menu added: ", shown);
}

// Returns 1 when data was filled. A numeric key or name reaches only the clipboard settings, which
// are copied from host.clipboard once they have been stored and only for a size equal to
// SysVarRec.
int WINAPI _RMGetValue(const RMValueSpec* request) {
  HostState& host = Host();
  if (!ValidRequest(request, "RMGetValue")) return 0;
  bool numericKey = IsHostStringNumber(request->keyPath);
  bool numericName = IsHostStringNumber(request->valueName);
  if (numericKey || numericName) {
    if (reinterpret_cast<uintptr_t>(request->keyPath) != kClipboardKey ||
        reinterpret_cast<uintptr_t>(request->valueName) != kClipboardValue) {
      host.console.Warning("RMGetValue of an unknown host value");
      return 0;
    }
    // Settings that were never stored give 0 without a warning.
    if (!host.options.clipboardStored) return 0;
    if (request->size != static_cast<int32_t>(sizeof(SysVarRec))) {
      host.console.Warning("RMGetValue of the clipboard settings with size " +
                           std::to_string(request->size));
      return 0;
    }
    std::memcpy(request->data, &host.clipboard, sizeof(SysVarRec));
    return 1;
  }
  const rasqethost::RegistryValue* value =
      host.registry.Find(KeyName(request->keyPath), request->valueName);
  if (value == nullptr) return 0;
  // Type and byte count must both match what was stored; otherwise the module's buffer is left as
  // it was.
  if (value->type != static_cast<uint32_t>(request->type) ||
      value->data.size() != static_cast<size_t>(request->size)) {
    host.console.Warning(std::string("RMGetValue \"") + request->valueName + "\": stored as type " +
                         std::to_string(value->type) + " with " +
                         std::to_string(value->data.size()) + " bytes, asked for type " +
                         std::to_string(request->type) + " with " + std::to_string(request->size) +
                         "; left unread");
    return 0;
  }
  std::memcpy(request->data, value->data.data(), value->data.size());
  return 1;
}

// Copies size bytes from the module's data into a stored value; the host's numbered values cannot
// be written, and a Set error is shown as a warning and gives 0.
int WINAPI _RMSetValue(const RMValueSpec* request) {
  HostState& host = Host();
  if (!ValidRequest(request, "RMSetValue")) return 0;
  if (IsHostStringNumber(request->keyPath) || IsHostStringNumber(request->valueName)) {
    host.console.Warning("RMSetValue into one of the host's own values");
    return 0;
  }
  rasqethost::RegistryValue value;
  value.type = static_cast<uint32_t>(request->type);
  const auto* bytes = static_cast<const uint8_t*>(request->data);
  value.data.assign(bytes, bytes + request->size);
  std::string error;
  if (!host.registry.Set(KeyName(request->keyPath), request->valueName, value, error)) {
    host.console.Warning(error);
    return 0;
  }
  return 1;
}

}  // extern "C"

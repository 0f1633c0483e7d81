/*
 * Keeps a small registry in memory and in a text file in .reg form: keys in brackets, then
 * "name"=dword: or hex values. Load reads the whole file, up to kMaxRegistryBytes, into keys found
 * case-insensitively through Fold. Find reads a value; Set changes one and at once rewrites the
 * whole file through Save. Save refuses to write unless Load succeeded, so a file that could not
 * be read is never replaced. An empty path keeps everything in memory only.
 */
#include "standin/cadhost/registry.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Graphics/replacementfile.h"

namespace rasqethost {
namespace {

// A registry file is a few kilobytes; anything past this is not one, or does not end.
constexpr std::uintmax_t kMaxRegistryBytes = 1 << 20;

// Two lowercase hex digits of the low byte; for example, 0x1a7 gives "a7".
std::string Hex2(unsigned value) {
  static const char* digits = "0123456789abcdef";
  return {digits[(value >> 4) & 15], digits[value & 15]};
}

// Splits on commas, spaces and tabs, and each piece must be one or two hex digits. For example,
// "0a, ff,1" gives {0x0a, 0xff, 0x01}. Empty pieces are skipped, while three digits or any other
// character fail. Empty text succeeds with no bytes.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& data) {
  data.clear();
  std::string digits;
  for (char c : text) {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!digits.empty()) {
        if (digits.size() > 2) return false;
        data.push_back(static_cast<uint8_t>(std::strtoul(digits.c_str(), nullptr, 16)));
        digits.clear();
      }
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  if (!digits.empty()) {
    if (digits.size() > 2) return false;
    data.push_back(static_cast<uint8_t>(std::strtoul(digits.c_str(), nullptr, 16)));
  }
  return true;
}

// "name"=... : the unescaped name and the text after '='.
bool SplitValueLine(const std::string& line, std::string& name, std::string& rest) {
  if (line.empty() || line[0] != '"') return false;
  name.clear();
  size_t i = 1;
  for (; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    name += line[i];
  }
  if (i + 1 >= line.size() || line[i + 1] != '=') return false;
  rest = line.substr(i + 2);
  return true;
}

std::string Quote(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// Trailing backslashes are dropped and letters lowered, so "Software\X\" and "software\x" are the
// same key.
std::string Registry::Fold(const std::string& key) {
  std::string folded = key;
  while (!folded.empty() && folded.back() == '\\') folded.pop_back();
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

std::string Registry::DefaultPath() {
  // Uses XDG_CONFIG_HOME first, then $HOME/.config, then the current directory; an empty variable
  // counts as unset.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && *config != '\0') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::string(home) + "/.config";
  } else {
    base = ".";
  }
  return base + "/rasqet-host/registry.reg";
}

bool Registry::Load(const std::string& path, std::string& error) {
  filePath = path;
  keys.clear();
  // An empty path means memory only, and counts as loaded at once.
  loaded = path.empty();
  if (loaded) return true;
  // stat() follows links: a link is read and later written through to the file it names.
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    // A missing file is an empty registry that Save may create. Any other stat failure leaves
    // loaded false, so later saves refuse.
    if (errno != ENOENT) {
      error = "cannot read registry " + path + ": " + std::strerror(errno);
      return false;
    }
    loaded = true;  // nothing stored yet
    return true;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "registry " + path + " is not a regular file";
    return false;
  }
  // Large files are refused before reading. The read below checks again, because the file can
  // change in between.
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxRegistryBytes) {
    error = "registry " + path + " is larger than " + std::to_string(kMaxRegistryBytes) + " bytes";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  // Asks for one byte more than the limit, so a file that grew since stat shows up as gcount past
  // the limit.
  std::string text(kMaxRegistryBytes + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!file.is_open() || file.bad()) {
    error = "cannot read registry " + path + ": " + std::strerror(errno);
    return false;
  }
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (text.size() > kMaxRegistryBytes) {  // it grew since stat()
    error = "registry " + path + " is larger than " + std::to_string(kMaxRegistryBytes) + " bytes";
    return false;
  }
  std::istringstream in(text);
  std::string line;
  Key* current = nullptr;
  for (int number = 1; std::getline(in, line); ++number) {
    // A CRLF line end loses its \r, so files with Windows line ends parse the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const std::string& what) {
      error = path + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // The brackets are stripped, and the folded name is the map key. The first spelling seen is
      // the one kept for writing back.
      if (line.back() != ']') return fail("key line without closing ']'");
      std::string name = line.substr(1, line.size() - 2);
      Key& key = keys[Fold(name)];
      if (key.name.empty()) key.name = name;
      current = &key;
      continue;
    }
    std::string name, rest;
    if (!SplitValueLine(line, name, rest)) return fail("expected [key] or \"name\"=value");
    if (current == nullptr) return fail("value before any [key]");
    RegistryValue value;
    if (rest.compare(0, 6, "dword:") == 0) {
      char* end = nullptr;
      std::string digits = rest.substr(6);
      unsigned long number32 = std::strtoul(digits.c_str(), &end, 16);
      // Takes up to eight hex digits with nothing after them, stored low byte first. For example,
      // dword:00000102 gives the bytes 02 01 00 00.
      if (digits.empty() || digits.size() > 8 || *end != '\0') return fail("bad dword value");
      value.type = 4;
      for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<uint8_t>(number32 >> (8 * i)));
    } else if (rest.compare(0, 4, "hex:") == 0 || rest.compare(0, 4, "hex(") == 0) {
      size_t colon = rest.find(':');
      // hex(N): reads the type N in hex, and its ')' must sit directly before the first colon.
      // Plain hex: keeps the type a RegistryValue starts with.
      if (rest[3] == '(') {
        char* end = nullptr;
        value.type = static_cast<uint32_t>(std::strtoul(rest.c_str() + 4, &end, 16));
        if (end == nullptr || *end != ')' || end + 1 != rest.c_str() + colon)
          return fail("bad hex(type)");
      }
      if (!ParseHexBytes(rest.substr(colon + 1), value.data)) return fail("bad hex bytes");
    } else {
      return fail("only hex: and dword: values are kept here");
    }
    // A repeated name within one key replaces the earlier value.
    current->values[name] = value;
  }
  loaded = true;
  return true;
}

const RegistryValue* Registry::Find(const std::string& key, const std::string& name) const {
  auto k = keys.find(Fold(key));
  if (k == keys.end()) return nullptr;
  // Key names are folded, but value names must match exactly.
  auto v = k->second.values.find(name);
  return v == k->second.values.end() ? nullptr : &v->second;
}

bool Registry::Set(const std::string& key, const std::string& name, const RegistryValue& value,
                   std::string& error) {
  // The first spelling given, without trailing backslashes, is the one written out. Later
  // spellings that fold the same reuse it.
  Key& entry = keys[Fold(key)];
  if (entry.name.empty()) {
    entry.name = key;
    while (!entry.name.empty() && entry.name.back() == '\\') entry.name.pop_back();
  }
  entry.values[name] = value;
  // Each Set rewrites the whole file; if the save fails, the value stays changed in memory and the
  // caller gets false.
  return Save(error);
}

bool Registry::Save(std::string& error) const {
  // What could not be read is never overwritten.
  if (!loaded) {
    error = "registry " + filePath + " was not read; nothing is written to it";
    return false;
  }
  if (filePath.empty()) return true;  // kept in memory only
  std::error_code ignored;
  std::filesystem::path file(filePath);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  std::ostringstream out;
  out << "; Registry of rasqet-host\n";
  for (const auto& [folded, key] : keys) {
    out << "\n[" << key.name << "]\n";
    for (const auto& [name, value] : key.values) {
      out << Quote(name) << "=";
      // Type 4 with exactly four bytes goes back out as dword:, reassembled from its low-first
      // bytes: 02 01 00 00 gives dword:00000102. Other values use hex: for type 3, or hex(t): with
      // t in lowercase hex.
      if (value.type == 4 && value.data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i) number = (number << 8) | value.data[i];
        out << "dword:" << Hex2(number >> 24) << Hex2(number >> 16) << Hex2(number >> 8)
            << Hex2(number);
      } else {
        if (value.type == 3) {
          out << "hex:";
        } else {
          std::ostringstream type;
          type << std::hex << value.type;
          out << "hex(" << type.str() << "):";
        }
        for (size_t i = 0; i < value.data.size(); ++i) out << (i ? "," : "") << Hex2(value.data[i]);
      }
      out << "\n";
    }
  }
  // Written beside the file and put in its place whole; a link keeps pointing at it.
  const std::string text = out.str();
  bool replaced = false;
  try {
    // WriteReplacing gets the whole text in one piece, and a short fwrite counts as failure. A
    // refusal arrives as an exception and becomes the error message.
    replaced = Quorvante::WriteReplacing(filePath, [&](std::FILE* stream) {
      return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    });
  } catch (const Quorvante::ReplacementRefused& refused) {
    error = std::string("registry: ") + refused.what();
    return false;
  }
  // errno is read for the message only when the replacement reports failure.
  if (!replaced) error = "cannot write registry " + filePath + ": " + std::strerror(errno);
  return replaced;
}

}  // namespace rasqethost

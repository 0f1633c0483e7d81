#include "Graphics/replacementfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace Quorvante {

namespace {

// A name no other writer picks: a random start per process, then a counter.
std::string UniqueSuffix() {
  static std::uint32_t next = std::random_device{}();
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(next++));
  return suffix;
}

#if defined(_WIN32)

// False for a folder; the name stays as given.
bool ResolveReplaceable(const std::string& target, std::string& replaced) {
  replaced = target;
  DWORD attributes = GetFileAttributesA(target.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MoveReplacing(const std::string& from, const std::string& to) {
  // rename() refuses an existing target on Windows.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  errno = EACCES;
  return false;
}

#else

// True for a new name or a regular file, with a symbolic link resolved to the file it names.
bool ResolveReplaceable(const std::string& target, std::string& replaced) {
  replaced = target;
  struct stat info;
  if (stat(target.c_str(), &info) != 0) return true;  // nothing there yet (or a dangling link)
  if (!S_ISREG(info.st_mode)) return false;
  if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* resolved = realpath(target.c_str(), nullptr)) {
      replaced = resolved;
      std::free(resolved);
    }
  }
  return true;
}

bool MoveReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target) {
  direct = !ResolveReplaceable(target, replacedName);
  writingName = direct ? replacedName : replacedName + UniqueSuffix();
}

ReplacementFile::~ReplacementFile() {
  if (!direct && !replaced) std::remove(writingName.c_str());
}

bool ReplacementFile::ReplaceTarget() {
  if (direct || MoveReplacing(writingName, replacedName)) {
    replaced = true;
    return true;
  }
  const int reason = errno;
  std::remove(writingName.c_str());
  errno = reason;
  return false;
}

}  // namespace Quorvante

#include "Graphics/replacementfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Quorvante {

namespace {

// Names tried before giving up on a temporary file: only a folder full of our own leftovers
// runs out of them.
constexpr int kTemporaryNameTries = 16;

// A name no other writer picks: a random start per process, then a counter.
std::string UniqueSuffix() {
  static std::uint32_t next = std::random_device{}();
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(next++));
  return suffix;
}

#if defined(_WIN32)

// False for a folder or a read-only file (writing it directly fails as it always did); the
// name stays as given.
bool ResolveReplaceable(const std::string& target, std::string& replaced) {
  replaced = target;
  DWORD attributes = GetFileAttributesA(target.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ||
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

// Creates the file only if no file has the name.
bool CreateNew(const std::string& name) {
  const int fd =
      _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  _close(fd);
  return true;
}

bool MoveReplacing(const std::string& from, const std::string& to) {
  // rename() refuses an existing target on Windows.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  errno = EACCES;
  return false;
}

#else

// The file a chain of symbolic links ends at, even when it does not exist yet.
std::string FollowLinks(const std::string& name) {
  constexpr int kMaxLinks = 40;  // as the system's own limit on a path's links
  std::string current = name;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string text(4096, '\0');
    const ssize_t length = readlink(current.c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) break;
    text.resize(static_cast<std::size_t>(length));
    const std::size_t slash = current.find_last_of('/');
    current =
        text[0] == '/' || slash == std::string::npos ? text : current.substr(0, slash + 1) + text;
  }
  return current;
}

// True for a new name or a regular file we may write, with symbolic links followed to the
// file they name. Anything else is written directly: a device, a pipe, a folder, and a file
// we may not change, whose open then fails as it always did.
bool ResolveReplaceable(const std::string& target, std::string& replaced) {
  replaced = FollowLinks(target);
  struct stat info;
  if (stat(replaced.c_str(), &info) != 0) return true;  // nothing there yet
  return S_ISREG(info.st_mode) && access(replaced.c_str(), W_OK) == 0;
}

// Creates the file only if no file has the name.
bool CreateNew(const std::string& name) {
  const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The new file takes the mode and owner of the file it replaces, so that a private file
// stays private; only root may give a file away, so a refused owner is no error.
bool MoveReplacing(const std::string& from, const std::string& to) {
  struct stat info;
  if (stat(to.c_str(), &info) == 0) {
    if (chown(from.c_str(), info.st_uid, info.st_gid) != 0) {
      // kept as created: the writer's own file
    }
    if (chmod(from.c_str(), info.st_mode & 07777) != 0) return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target) {
  direct = !ResolveReplaceable(target, replacedName);
  writingName = replacedName;
  if (direct) return;
  for (int i = 0; i < kTemporaryNameTries; ++i) {
    const std::string name = replacedName + UniqueSuffix();
    if (CreateNew(name)) {
      writingName = name;
      return;
    }
    if (errno != EEXIST) break;
  }
  // No temporary file beside the target (a folder we may not add to, a name too long for
  // a suffix): the target is written directly, as it always was.
  direct = true;
}

ReplacementFile::~ReplacementFile() {
  if (direct || replaced) return;
  // The caller may still be reading errno of a refused replacement.
  const int reason = errno;
  std::remove(writingName.c_str());
  errno = reason;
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

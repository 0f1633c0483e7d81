#include "Graphics/replacementfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A short name that fits beside any target: a random start per process, then a counter.
std::string TemporaryName(const std::string& folder) {
  static std::uint32_t next = std::random_device{}();
  char name[32];
#if defined(_WIN32)
  std::snprintf(name, sizeof name, "~rq%08x.tmp", static_cast<unsigned>(next++));
#else
  std::snprintf(name, sizeof name, ".rq%08x.tmp", static_cast<unsigned>(next++));
#endif
  return folder + name;
}

// The folder part of a name, with its separator ("" for a bare name).
std::string FolderOf(const std::string& name) {
#if defined(_WIN32)
  const std::size_t cut = name.find_last_of("\\/:");
#else
  const std::size_t cut = name.find_last_of('/');
#endif
  return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

std::string FolderNamed(const std::string& folder) {
  return folder.empty() ? std::string("the current folder") : folder;
}

std::string NoNewFile(const std::string& target, const std::string& folder, int reason) {
  return "Cannot write " + target + ": no new file can be made in " + FolderNamed(folder) + " (" +
         std::strerror(reason) + ")";
}

#if defined(_WIN32)

// False for a folder or a read-only file (writing it directly fails as it always did); the
// name stays as given.
bool Replaceable(const std::string& target, std::string& replaced, bool& exists) {
  replaced = target;
  DWORD attributes = GetFileAttributesA(target.c_str());
  exists = attributes != INVALID_FILE_ATTRIBUTES;
  return !exists || !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

// Opens a file only if no file has the name; null with errno set otherwise.
std::FILE* CreateNew(const std::string& name, const std::string& /*like*/) {
  const int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) _close(fd);
  return stream;
}

// Windows folders have no sticky bit.
std::string KeptByItsOwner(const std::string&, const std::string&, const std::string&) {
  return std::string();
}

// Why no new file can be made in a folder, found without trying: left to the attempt here.
int NewFileRefusal(const std::string&) {
  return 0;
}

bool MoveReplacing(const std::string& from, const std::string& to) {
  // rename() refuses an existing target on Windows.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  // The reason in the C library's terms, for the message's second line.
  switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EBUSY;  // another program has the file open
      break;
    default:
      errno = EACCES;
      break;
  }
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
bool Replaceable(const std::string& target, std::string& replaced, bool& exists) {
  replaced = FollowLinks(target);
  struct stat info;
  exists = stat(replaced.c_str(), &info) == 0;
  return !exists || (S_ISREG(info.st_mode) && access(replaced.c_str(), W_OK) == 0);
}

// Opens a file only if no file has the name; null with errno set otherwise. It takes the
// mode of the file `like` names, and its owner and group as far as we may give them (only
// root gives a file away; a member of the file's group may keep it), so that a private file
// is never readable by others, not even while it is written.
std::FILE* CreateNew(const std::string& name, const std::string& like) {
  struct stat info;
  const bool copy = !like.empty() && stat(like.c_str(), &info) == 0;
  const mode_t mode = copy ? (info.st_mode & 0777) : 0666;
  const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  if (copy) {
    if (fchown(fd, info.st_uid, info.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
      // kept as created: the writer's own file and group
    }
    // After the owner, which may clear the set-id bits.
    if (fchmod(fd, info.st_mode & 07777) != 0) {
      // the creation mode stands
    }
  }
  std::FILE* stream = fdopen(fd, "wb");
  if (stream == nullptr) close(fd);
  return stream;
}

// The refusal of a file that may be written but not replaced: in a sticky folder only the
// file's owner, the folder's owner and root may rename over it, so the finished picture could
// not take its place. Empty when the file may be replaced.
std::string KeptByItsOwner(const std::string& target, const std::string& replaced,
                           const std::string& folder) {
  struct stat file, parent;
  if (stat(replaced.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return std::string();
  if (stat(folder.empty() ? "." : folder.c_str(), &parent) != 0) return std::string();
  const uid_t user = geteuid();
  if (!(parent.st_mode & S_ISVTX) || user == 0 || file.st_uid == user || parent.st_uid == user) {
    return std::string();
  }
  return "Cannot write " + target + ": it belongs to another user, and " + FolderNamed(folder) +
         " lets only a file's owner replace it (" + std::strerror(EPERM) + ")";
}

// Why no new file can be made in a folder (errno), found without trying; 0 when one can.
int NewFileRefusal(const std::string& folder) {
  return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

bool MoveReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

}  // namespace

std::string ReplacementFile::Refusal(const std::string& target) {
  std::string replaced;
  bool exists = false;
  if (!Replaceable(target, replaced, exists) || !exists) return std::string();
  const std::string folder = FolderOf(replaced);
  if (const int reason = NewFileRefusal(folder)) return NoNewFile(target, folder, reason);
  return KeptByItsOwner(target, replaced, folder);
}

ReplacementFile::ReplacementFile(const std::string& target) {
  bool exists = false;
  direct = !Replaceable(target, replacedName, exists);
  writingName = replacedName;
  if (!direct && exists) {
    const std::string refusal = KeptByItsOwner(target, replacedName, FolderOf(replacedName));
    if (!refusal.empty()) throw ReplacementRefused(refusal);
  }
  if (direct) {
    // Devices, pipes and files we may not change are opened as they always were.
    stream = std::fopen(writingName.c_str(), "wb");
    if (stream == nullptr) openError = errno;
    return;
  }
  const std::string folder = FolderOf(replacedName);
  int reason = 0;
  for (int i = 0; i < kTemporaryNameTries; ++i) {
    const std::string name = TemporaryName(folder);
    stream = CreateNew(name, exists ? replacedName : std::string());
    if (stream != nullptr) {
      writingName = name;
      return;
    }
    reason = errno;
    if (reason != EEXIST) break;
  }
  // No temporary file beside the target. An existing file keeps its content: nothing is
  // written. A new name is created directly, and removed again unless the write finishes.
  if (exists) throw ReplacementRefused(NoNewFile(target, folder, reason));
  direct = true;
  stream = CreateNew(replacedName, std::string());
  if (stream != nullptr) {
    createdNew = true;
  } else {
    openError = errno;
  }
}

ReplacementFile::~ReplacementFile() {
  // The caller may still be reading errno of a refused replacement.
  const int reason = errno;
  if (stream != nullptr) std::fclose(stream);
  if (!settled && (!direct || createdNew)) std::remove(writingName.c_str());
  errno = reason;
}

std::FILE* ReplacementFile::TakeStream() {
  std::FILE* taken = stream;
  stream = nullptr;
  if (taken == nullptr) errno = openError;
  return taken;
}

bool ReplacementFile::ReplaceTarget() {
  if (direct || MoveReplacing(writingName, replacedName)) {
    settled = true;
    return true;
  }
  const int reason = errno;
  std::remove(writingName.c_str());
  settled = true;
  errno = reason;
  return false;
}

}  // namespace Quorvante

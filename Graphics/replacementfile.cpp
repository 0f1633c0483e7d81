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

#include <filesystem>
#include <system_error>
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

std::string NotRegular(const std::string& target) {
  return target + " is not a regular file";
}

// Where a write to a name lands: the end of its chain of symbolic links, followed as the
// system follows them, and what is there.
struct Landing {
  enum Kind {
    kNothing,  // a new name: the file is made
    kFile,     // a regular file: replaced, or written directly where we may not change it
    kPipe,     // a pipe or a socket: never opened, as an open may wait for a reader for ever
    kOther,    // a folder or a device: written directly
  };
  std::string name;     // the name replaced, made or opened
  std::string refusal;  // why nothing is written at all: the chain cannot be followed
  Kind kind = kNothing;
  bool writable = false;  // a regular file we may change
};

#if defined(_WIN32)

// The name as given: a folder is written directly, and so is a read-only file (its open fails
// as it always did).
Landing Land(const std::string& target) {
  Landing end;
  end.name = target;
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return end;
  end.kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? Landing::kOther : Landing::kFile;
  end.writable = !(attributes & FILE_ATTRIBUTE_READONLY);
  return end;
}

// The host's own question, answered by the C++ library as it always was.
std::string KindRefusalOf(const std::string& target) {
  std::error_code ignored;
  const auto status = std::filesystem::status(target, ignored);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return NotRegular(target);
  }
  return std::string();
}

std::FILE* OpenDirect(const std::string& name) {
  return std::fopen(name.c_str(), "wb");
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

// Follows target's symbolic links to the name written. The system's own resolution says
// what is there, or that the chain is too long to follow; the links are followed by hand only
// to find the name to replace (or, where the chain dangles, to make), which must lead to the
// very file the system reached: a link is never replaced by a file when its target was meant.
Landing Land(const std::string& target) {
  constexpr int kMaxLinks = 40;  // as the system's own limit on a path's links
  Landing end;
  end.name = target;
  struct stat reached;
  const bool exists = stat(target.c_str(), &reached) == 0;
  if (!exists && errno == ELOOP) {
    end.refusal = "Cannot write " + target + ": " + std::strerror(ELOOP);
    return end;
  }
  for (int hop = 0;; ++hop) {
    struct stat info;
    if (lstat(end.name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    int error = hop == kMaxLinks ? ELOOP : 0;
    std::string text(4096, '\0');
    if (error == 0) {
      const ssize_t length = readlink(end.name.c_str(), text.data(), text.size());
      if (length < 0) error = errno;
      if (length == 0 || static_cast<std::size_t>(length) >= text.size()) error = ENAMETOOLONG;
      if (error == 0) text.resize(static_cast<std::size_t>(length));
    }
    if (error != 0) {
      end.refusal = "Cannot write " + target + ": " + std::strerror(error);
      return end;
    }
    const std::size_t slash = end.name.find_last_of('/');
    end.name =
        text[0] == '/' || slash == std::string::npos ? text : end.name.substr(0, slash + 1) + text;
  }
  if (!exists) return end;  // a new name, or a chain that ends at one
  struct stat named;
  const bool same = stat(end.name.c_str(), &named) == 0 && named.st_dev == reached.st_dev &&
                    named.st_ino == reached.st_ino;
  if (S_ISREG(reached.st_mode)) {
    if (!same) {
      // A link the system resolves by itself (/proc/self/fd/N) to a deleted file, or one
      // outside this process's view of the file system.
      end.refusal = "Cannot write " + target +
                    ": its symbolic links lead to a file that has no name to replace";
      return end;
    }
    end.kind = Landing::kFile;
    end.writable = access(end.name.c_str(), W_OK) == 0;
    return end;
  }
  // Written through the name the system resolves, where the links by hand lead elsewhere
  // (/dev/stdout to "pipe:[1234]").
  if (!same) end.name = target;
  end.kind =
      S_ISFIFO(reached.st_mode) || S_ISSOCK(reached.st_mode) ? Landing::kPipe : Landing::kOther;
  return end;
}

std::string KindRefusalOf(const std::string& target) {
  const Landing end = Land(target);
  if (!end.refusal.empty()) return end.refusal;
  if (end.kind == Landing::kPipe || end.kind == Landing::kOther) return NotRegular(target);
  return std::string();
}

// Opens what is written directly, as fopen("wb") did, but without waiting: a device whose
// open waits for a line or a medium fails instead. Writes then wait as usual.
std::FILE* OpenDirect(const std::string& name) {
  const int fd = open(name.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* stream = nullptr;
  if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    const int reason = errno;
    close(fd);
    errno = reason;
  }
  return stream;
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

std::string ReplacementFile::KindRefusal(const std::string& target) {
  return KindRefusalOf(target);
}

std::string ReplacementFile::Refusal(const std::string& target) {
  const Landing end = Land(target);
  if (!end.refusal.empty()) return end.refusal;
  if (end.kind == Landing::kPipe) return NotRegular(target);
  if (end.kind != Landing::kFile || !end.writable) return std::string();
  const std::string folder = FolderOf(end.name);
  if (const int reason = NewFileRefusal(folder)) return NoNewFile(target, folder, reason);
  return KeptByItsOwner(target, end.name, folder);
}

ReplacementFile::ReplacementFile(const std::string& target) {
  const Landing end = Land(target);
  if (!end.refusal.empty()) throw ReplacementRefused(end.refusal);
  if (end.kind == Landing::kPipe) throw ReplacementRefused(NotRegular(target));
  const bool exists = end.kind != Landing::kNothing;
  replacedName = end.name;
  writingName = replacedName;
  direct = end.kind == Landing::kOther || (end.kind == Landing::kFile && !end.writable);
  if (!direct && exists) {
    const std::string refusal = KeptByItsOwner(target, replacedName, FolderOf(replacedName));
    if (!refusal.empty()) throw ReplacementRefused(refusal);
  }
  if (direct) {
    // Devices, folders and files we may not change are opened as they always were.
    stream = OpenDirect(writingName);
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

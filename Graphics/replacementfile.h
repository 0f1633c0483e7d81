// Safe saving: a new file is written beside its target under a short temporary name and takes
// the target's place only once it is whole and closed. A failed or cancelled write removes
// the temporary file, so the user's folder keeps whatever it held before.
//
// The temporary file is created with the target's permissions (and its group, where the user
// may set it) from the start, and written through the one descriptor that created it: no one
// else can open it by name in between. An existing file is never written in place: where no
// temporary file can be made beside it (a folder we may not add to), the write is refused
// before anything is written, with the folder named. A new name that leaves no room for a
// temporary file is written directly and removed again if the write does not finish.
//
// A file that could be written but not replaced is refused before anything is written: another
// user's file in a folder that lets only a file's owner remove or replace it (the sticky bit,
// as on /tmp). Writing it in place would lose the old content to any failure.
//
// A device such as /dev/null, or a folder, is written directly: there is no earlier content to
// keep, and replacing it would be wrong. It is opened without waiting, so a device that waits
// for a line fails instead. So is a file the writer may not change (its open fails as it
// always did). A pipe or a socket is refused before any open: an open for writing waits for a
// reader, for ever where there is none.
//
// Symbolic links are followed as the system follows them, and a link keeps pointing at the
// file it names, which is the file replaced. A chain the system will not follow (more than 40
// links, a loop) is refused with its reason, and nothing is written.
#ifndef QUORVANTE_REPLACEMENTFILE_H
#define QUORVANTE_REPLACEMENTFILE_H

#include <cstdio>
#include <string>

#include "Graphics/graphicsexceptions.h"

namespace Quorvante {

// No new file can be made beside an existing target, so it is not written at all.
class ReplacementRefused : public GraphicsException {
 public:
  using GraphicsException::GraphicsException;
};

class ReplacementFile {
 public:
  // Creates the file to write: a temporary file beside the target, empty, under a name no
  // other file has, or the target itself where it is written directly. Throws
  // ReplacementRefused when the target is an existing file beside which nothing can be made,
  // a pipe, or a chain of links that cannot be followed.
  explicit ReplacementFile(const std::string& target);
  // Why a ReplacementFile for target would be refused, found without creating anything (so
  // that a long drawing need not come first); empty when it may go ahead.
  static std::string Refusal(const std::string& target);
  // Why target is no file a picture may be saved to, its links followed as the writer follows
  // them: a chain that cannot be followed, or something other than a regular file at its end
  // ("<target> is not a regular file"). Empty for a regular file or a new name.
  static std::string KindRefusal(const std::string& target);
  // Closes a stream not taken and removes the temporary file (or the directly written new
  // file) unless it has replaced the target.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The new file, open for binary writing; the caller writes it and closes it with fclose
  // before ReplaceTarget. Null when it could not be opened (errno says why), and after the
  // first call.
  std::FILE* TakeStream();

  // Puts the closed new file in the target's place, replacing an existing file in one step.
  // False when the system refuses (errno says why); the new file is then removed and the
  // target is as it was.
  bool ReplaceTarget();

 private:
  std::string replacedName;  // the file replaced: the target, or the file its link names
  std::string writingName;
  std::FILE* stream = nullptr;
  int openError = 0;        // errno of a failed open
  bool direct = false;      // writingName is the target itself
  bool createdNew = false;  // a direct write that created the target: removed if unfinished
  bool settled = false;     // replaced the target, or removed: nothing left to clean up
};

// The whole sequence for one writer: write(stream) fills the new file and returns whether it
// is whole; then the file is closed and, only when whole and closed, takes the target's
// place. False when the file could not be opened, write returned false, the close failed or
// the replacement was refused (errno says why); the folder is then as it was. Exceptions
// (from write, or ReplacementRefused) pass once the new file is removed; a system's reason
// they carry is said to concern the target.
template <class Writer>
bool WriteReplacing(const std::string& target, Writer&& write) {
  ReplacementFile file(target);
  std::FILE* stream = file.TakeStream();
  if (stream == nullptr) return false;
  bool whole = false;
  try {
    whole = write(stream);
  } catch (SystemReason& failure) {
    std::fclose(stream);
    failure.SetFile(target);
    throw;
  } catch (...) {
    std::fclose(stream);
    throw;
  }
  whole = !std::ferror(stream) && whole;
  // The close writes what the C library still buffers: a full disk can show only here.
  if (std::fclose(stream) != 0) whole = false;
  return whole && file.ReplaceTarget();
}

}  // namespace Quorvante

#endif

// Safe saving: a new file is written beside its target under a temporary name and takes the
// target's place only once it is whole and closed. A failed or cancelled write removes the
// temporary file, so the user's folder keeps whatever it held before.
//
// A target that exists and is no regular file (a device such as /dev/null, a pipe, a folder)
// is written directly: there is no earlier content to keep, and replacing it would be wrong.
// So is a file the writer may not change (its open fails as it always did) and a target
// beside which no temporary file can be made. A symbolic link keeps pointing at the file it
// names, which is the file replaced; the new file takes the replaced file's mode and owner.
#ifndef QUORVANTE_REPLACEMENTFILE_H
#define QUORVANTE_REPLACEMENTFILE_H

#include <string>

namespace Quorvante {

class ReplacementFile {
 public:
  // Picks the name to write under and creates the temporary file there, empty; a name no
  // other file has, so that nobody's file is overwritten by it.
  explicit ReplacementFile(const std::string& target);
  // Removes the temporary file unless it has replaced the target. Whoever writes the file
  // must have closed it by then.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Where the new file is written: a temporary name beside the target, or the target itself.
  const std::string& WritingName() const { return writingName; }

  // Puts the closed temporary file in the target's place, replacing an existing file in one
  // step. False when the system refuses (errno says why); the temporary file is then removed
  // and the target is as it was.
  bool ReplaceTarget();

 private:
  std::string replacedName;  // the file replaced: the target, or the file its link names
  std::string writingName;
  bool direct = false;
  bool replaced = false;
};

// The whole sequence for one writer: write(name) creates the file under `name` (beside the
// target, or the target itself), fills and closes it, and returns whether it is whole; only
// then does it take the target's place. False when write returned false or the replacement
// was refused (errno says why); the folder is then as it was. An exception from write passes
// once the temporary file is removed.
template <class Writer>
bool WriteReplacing(const std::string& target, Writer&& write) {
  ReplacementFile file(target);
  return write(file.WritingName()) && file.ReplaceTarget();
}

}  // namespace Quorvante

#endif

// Scratch files for tests: a fresh directory per test binary run, removed when it ends.
#ifndef RASQET_TESTS_SUPPORT_TESTFILES_H
#define RASQET_TESTS_SUPPORT_TESTFILES_H

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace rasqet::test {

class ScratchDirectory {
 public:
  // mkdtemp rewrites the trailing X characters in place, so the pattern must be a writable string;
  // the rewritten string is the directory made.
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rasqet-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch directory");
    path = pattern;
  }
  ~ScratchDirectory() {
    // Errors are swallowed so the destructor never throws at program exit.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

inline std::filesystem::path ScratchDir() {
  // Made on the first call and shared by every later one, so all scratch files of a run land in
  // one directory that is removed at exit.
  static const ScratchDirectory dir;
  return dir.path;
}

inline std::string ScratchFile(const std::string& name) {
  return (ScratchDir() / name).string();
}

inline void WriteTextFile(const std::string& name, const std::string& text) {
  // A file that cannot be opened is skipped silently.
  std::ofstream(name, std::ios::binary) << text;
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace rasqet::test

#endif

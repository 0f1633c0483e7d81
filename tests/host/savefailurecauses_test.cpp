// Every way a user's folder can refuse a picture, for each format, through the path a command
// takes: the error box says why, and the old file is as it was. Permissions bind only users
// who are not root, so where the tests run as root each save runs in a child process as the
// user nobody; the full disk is a small file system of the child's own.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/rasteriser.h"
#include "host/savefailure.h"
#include "modulefixture.h"
#include "support/testfiles.h"

namespace {

namespace fs = std::filesystem;
using rasqet::test::ScratchFile;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
const char kPrecious[] = "precious";

// A regular file's content; "" for anything else.
std::string Text(const std::string& name) {
  std::error_code error;
  if (!fs::is_regular_file(name, error)) return std::string();
  std::ifstream in(name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What a child process hands back: the error boxes it showed, and the target's content and
// the folder's names after the save (a file system of its own is seen only there); or why it
// could not try.
struct ChildResult {
  bool ran = false;
  std::string boxes;
  std::string targetText;
  std::string entries;
  std::string skipped;
};

constexpr char kSeparator = '\x1f';

// The child's part: set up, become nobody where asked, export, and say what it saw.
std::string ChildExport(const std::function<std::string()>& setUp, const std::string& target,
                        const SaveFormat& format, bool asNobody) {
  std::string report = setUp();
  if (report.empty()) {
    if (asNobody && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) {
      report = "!cannot become nobody";
    } else {
      try {
        DrawAndSave({0, 0, 100, 75}, format, target.c_str());
      } catch (...) {
        ReportSaveFailure();
      }
      for (const std::string& box : Host().errorBoxes) report += box + "\n";
      report += kSeparator + Text(target) + kSeparator;
      for (const std::string& name : Entries(fs::path(target).parent_path().string())) {
        if (name != "filler") report += name + "/";
      }
    }
  }
  return report;
}

// Runs `setUp` then the export of a small picture to target in a child process, as nobody
// when the test runs as root and `asNobody` is set, and returns what the child showed.
ChildResult ExportInChild(const std::function<std::string()>& setUp, const std::string& target,
                          const SaveFormat& format, bool asNobody) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {false, "", "", "", "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    // The child only reports: nothing of the test may go on in it.
    close(pipeEnds[0]);
    std::string report;
    try {
      report = ChildExport(setUp, target, format, asNobody);
    } catch (...) {
      _exit(3);
    }
    if (write(pipeEnds[1], report.data(), report.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the child process failed for " << target;
    return {false, "", "", "", "the child failed"};
  }
  if (!report.empty() && report[0] == '!') return {false, "", "", "", report.substr(1)};
  const std::size_t first = report.find(kSeparator);
  const std::size_t second = report.find(kSeparator, first + 1);
  if (second == std::string::npos) return {false, "", "", "", "no report"};
  return {true, report.substr(0, first), report.substr(first + 1, second - first - 1),
          report.substr(second + 1), ""};
}

// A file system of 64 KiB at folder, for this process alone, filled but for the old file.
std::string FullDiskAt(const std::string& folder, const std::string& oldFile) {
  if (geteuid() != 0) return "!a small file system needs root";
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
    return std::string("!no tmpfs: ") + std::strerror(errno);
  }
  std::ofstream(oldFile) << kPrecious;
  const int fd = open((folder + "/filler").c_str(), O_CREAT | O_WRONLY, 0600);
  const std::vector<char> block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
  return std::string();
}

class SaveFailureCauses : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    exportOptions.width = 200;
    exportOptions.height = 150;
  }
};

TEST_F(SaveFailureCauses, EachShowsItsReasonAndKeepsTheOldFile) {
  const bool root = geteuid() == 0;
  const struct {
    const char* cause;
    const char* reason;   // in the error box
    bool oldFileKept;     // else no file of that name was there
    bool needsOtherUser;  // saved as nobody where the tests run as root
  } kCauses[] = {
      {"read-only file", "Permission denied", true, true},
      {"read-only folder", "no new file can be made in", true, true},
      {"full disk", "No space left on device", true, false},
      {"sticky folder", "lets only a file's owner replace it", true, true},
      {"name too long", "File name too long", false, false},
      {"target is a folder", "is not a regular file", false, false},
  };
  const struct {
    const SaveFormat& format;
    const char* extension;
  } kFormats[] = {{kBmpFormat, ".bmp"}, {kJpegFormat, ".jpg"}, {kPngFormat, ".png"}};

  // nobody must reach the folders.
  fs::permissions(rasqet::test::ScratchDir(), fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add);
  int tried = 0;
  for (const auto& cause : kCauses) {
    for (const auto& format : kFormats) {
      SCOPED_TRACE(std::string(cause.cause) + " " + format.extension);
      const std::string folder = ScratchFile(std::string(cause.cause) + format.extension);
      fs::create_directories(folder);
      std::string target = folder + "/picture" + format.extension;
      std::function<std::string()> setUp = [] { return std::string(); };
      const std::string cut = cause.cause;
      if (cut == "read-only file") {
        std::ofstream(target) << kPrecious;
        fs::permissions(target,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (root) {
          ASSERT_EQ(chown(folder.c_str(), kNobody, kNoGroup), 0);
        }
      } else if (cut == "read-only folder") {
        std::ofstream(target) << kPrecious;
        if (root) {
          ASSERT_EQ(chown(target.c_str(), kNobody, kNoGroup), 0);
        }
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
      } else if (cut == "full disk") {
        setUp = [folder, target] { return FullDiskAt(folder, target); };
      } else if (cut == "sticky folder") {
        // Another user's file, writable by all, in a folder all may add to: /tmp as it is.
        std::ofstream(target) << kPrecious;
        fs::permissions(target, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                    ~fs::perms::others_exec);
        fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
      } else if (cut == "name too long") {
        target = folder + "/" + std::string(300, 'n') + format.extension;
      } else {
        fs::create_directories(target);
      }
      // Read-only files and folders bind any user but root; the sticky folder needs another
      // user's file.
      if (cause.needsOtherUser && !root && cut == "sticky folder") continue;
      const ChildResult result = ExportInChild(setUp, target, format.format, cause.needsOtherUser);
      if (!result.ran) {
        std::printf("skipped %s %s: %s\n", cause.cause, format.extension, result.skipped.c_str());
        continue;
      }
      ++tried;
      EXPECT_NE(result.boxes.find(cause.reason), std::string::npos) << result.boxes;
      if (cause.oldFileKept) {
        EXPECT_EQ(result.targetText, kPrecious);
      }
      if (cut == "target is a folder") {
        EXPECT_TRUE(fs::is_directory(target));
      }
      // Nothing is left beside the old file: no temporary file, no partial picture.
      const std::string expected = cause.oldFileKept || cut == "target is a folder"
                                       ? fs::path(target).filename().string() + "/"
                                       : std::string();
      EXPECT_EQ(result.entries, expected);
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    }
  }
  if (tried == 0) GTEST_SKIP() << "no cause could be tried here";
}

}  // namespace

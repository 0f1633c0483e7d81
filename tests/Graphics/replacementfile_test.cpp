// Safe saving: the target changes only when a whole new file takes its place.
#include "Graphics/replacementfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/bmpencoder.h"
#include "Graphics/rasterimage.h"
#include "support/testfiles.h"

namespace {

using Quorvante::BmpEncoder;
using Quorvante::JpegEncoder;
using Quorvante::RasterImage;
using Quorvante::ReplacementFile;
using rasqet::test::ReadFileBytes;
namespace fs = std::filesystem;

// A folder of its own per test, holding one file "target" with the text "precious".
class SafeSaving : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = rasqet::test::ScratchDir() /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder);
    target = (folder / "target").string();
    Write(target, "precious");
  }

  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string Read(const std::string& name) {
    auto bytes = ReadFileBytes(name);
    return std::string(bytes.begin(), bytes.end());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A chain of `links` symbolic links in the folder to `end`: name1 names end, each next one
  // the one before by its bare name. The last one's full name.
  std::string Chain(const std::string& end, const std::string& name, int links) const {
    for (int i = 1; i <= links; ++i) {
      fs::create_symlink(i == 1 ? fs::path(end) : fs::path(name + std::to_string(i - 1)),
                         folder / (name + std::to_string(i)));
    }
    return (folder / (name + std::to_string(links))).string();
  }

  fs::path folder;
  std::string target;
};

// Writes text through WriteReplacing.
bool WriteSafely(const std::string& target, const std::string& text) {
  return Quorvante::WriteReplacing(target, [&](std::FILE* stream) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  });
}

// What writing "new" to target comes to: "written", "failed" or the refusal's text; "hangs"
// when the write has not returned within a few seconds. It runs on a thread of its own, left
// behind if it hangs, so that a write that waits for ever fails the test instead of stopping
// it.
std::string Outcome(const std::string& target) {
  auto outcome = std::make_shared<std::promise<std::string>>();
  std::future<std::string> future = outcome->get_future();
  std::thread([outcome, target] {
    std::string text;
    try {
      text = WriteSafely(target, "new") ? "written" : "failed";
    } catch (const Quorvante::ReplacementRefused& refused) {
      text = refused.what();
    }
    outcome->set_value(text);
  }).detach();
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "hangs";
  return future.get();
}

TEST_F(SafeSaving, TargetChangesOnlyWhenReplaced) {
  ReplacementFile file(target);
  std::FILE* stream = file.TakeStream();
  ASSERT_NE(stream, nullptr);
  std::fputs("new", stream);
  ASSERT_EQ(std::fclose(stream), 0);
  // A short temporary name beside the target, whatever the target's name.
  const auto names = Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].size(), 15u) << names[0];
  EXPECT_EQ(Read(target), "precious");
  ASSERT_TRUE(file.ReplaceTarget());
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});
}

TEST_F(SafeSaving, AbandonedOrFailedWritesLeaveTheFolderAsItWas) {
  {
    ReplacementFile file(target);
    std::fputs("half", file.TakeStream());  // never closed nor replaced: the file closes it
  }
  EXPECT_FALSE(Quorvante::WriteReplacing(target, [](std::FILE* stream) {
    std::fputs("half", stream);
    return false;
  }));
  EXPECT_THROW(
      Quorvante::WriteReplacing(target, [](std::FILE*) -> bool { throw std::runtime_error("x"); }),
      std::runtime_error);
  EXPECT_EQ(Read(target), "precious");
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});
}

TEST_F(SafeSaving, FolderTargetFailsToOpen) {
  fs::create_directories(folder / "sub" / "inside");  // a folder that is not empty
  EXPECT_FALSE(WriteSafely((folder / "sub").string(), "new"));
  EXPECT_TRUE(fs::is_directory(folder / "sub" / "inside"));
}

TEST_F(SafeSaving, NewNamesAndLinks) {
  const std::string fresh = (folder / "fresh").string();
  {
    ReplacementFile file(fresh);
    std::fclose(file.TakeStream());
    EXPECT_FALSE(fs::exists(fresh)) << "the new name appears only when whole";
    ASSERT_TRUE(file.ReplaceTarget());
  }
  EXPECT_TRUE(fs::exists(fresh));

  // A link keeps pointing at the replaced file; a dangling one gets its file.
  const std::string link = (folder / "link").string(), dangling = (folder / "dangling").string();
  fs::create_symlink(target, link);
  fs::create_symlink("named", dangling);
  ASSERT_TRUE(WriteSafely(link, "new"));
  ASSERT_TRUE(WriteSafely(dangling, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Read((folder / "named").string()), "new");
}

// The new file has the target's mode from its creation on, so that a private file is never
// readable by others while it is written; the replaced file keeps it.
TEST_F(SafeSaving, NewFileHasTheTargetsModeWhileWritten) {
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_all | fs::perms::group_read}) {
    fs::permissions(target, mode);
    fs::perms whileWritten = fs::perms::unknown;
    ASSERT_TRUE(Quorvante::WriteReplacing(target, [&](std::FILE* stream) {
      for (const std::string& name : Names()) {
        if (name != "target") whileWritten = fs::status(folder / name).permissions();
      }
      return std::fputs("new", stream) >= 0;
    }));
    EXPECT_EQ(whileWritten, mode);
    EXPECT_EQ(fs::status(target).permissions(), mode);
  }
}

// The longest names the system takes, new or existing, are replaced as any other: the
// temporary name does not grow with the target's.
TEST_F(SafeSaving, LongestNamesAreReplacedToo) {
  for (std::size_t length : {240u, 250u, 255u}) {
    const std::string longest = (folder / std::string(length, 'n')).string();
    ASSERT_TRUE(WriteSafely(longest, "old")) << length;
    {
      ReplacementFile file(longest);
      std::fclose(file.TakeStream());  // a write that ends before it is whole
    }
    EXPECT_EQ(Read(longest), "old") << length;
    ASSERT_TRUE(WriteSafely(longest, "new")) << length;
    EXPECT_EQ(Read(longest), "new") << length;
  }
}

// Permissions bind only those who are not root (ctest runs these tests as nobody too).
TEST_F(SafeSaving, ReadOnlyFileAndFolderAreNotWorkedAround) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anything";
  fs::permissions(target, fs::perms::owner_read);
  EXPECT_FALSE(WriteSafely(target, "new"));
  EXPECT_EQ(Read(target), "precious");
  // A file we may write in a folder we may not add to: refused, with the folder named,
  // before anything is written.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  try {
    WriteSafely(target, "new");
    ADD_FAILURE() << "not refused";
  } catch (const Quorvante::ReplacementRefused& refused) {
    EXPECT_NE(std::string(refused.what()).find(folder.string()), std::string::npos)
        << refused.what();
  }
  // A new name there cannot be made at all.
  EXPECT_FALSE(WriteSafely((folder / "fresh").string(), "new"));
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(Read(target), "precious");
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});
}

TEST_F(SafeSaving, DeviceIsWrittenDirectly) {
  if (!fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  EXPECT_TRUE(WriteSafely("/dev/null", "new"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Through links too: the device is written, no link is replaced.
  const std::string link = Chain("/dev/null", "device", 3);
  EXPECT_TRUE(WriteSafely(link, "new"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(fs::is_symlink(folder / ("device" + std::to_string(i))));
}

// A chain of links to a file: the file at its end is replaced, every link stays a link and
// names what it named, the system's own limit of 40 links included.
TEST_F(SafeSaving, ChainOfLinksReplacesTheFileAtItsEnd) {
  for (const int links : {3, 40}) {
    const std::string name = "chain" + std::to_string(links) + "-";
    const std::string link = Chain(target, name, links);
    EXPECT_EQ(ReplacementFile::Refusal(link), "") << links;
    EXPECT_EQ(ReplacementFile::KindRefusal(link), "") << links;
    ASSERT_EQ(Outcome(link), "written") << links;
    EXPECT_EQ(Read(target), "new") << links;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << links;
    for (int i = 1; i <= links; ++i) {
      const fs::path each = folder / (name + std::to_string(i));
      ASSERT_TRUE(fs::is_symlink(each)) << each;
      EXPECT_EQ(fs::read_symlink(each),
                i == 1 ? fs::path(target) : fs::path(name + std::to_string(i - 1)));
    }
    Write(target, "precious");
  }
}

// A chain the system will not follow is refused with its reason before anything is written:
// the file at its end (a regular file or a pipe) and every link stay as they were.
TEST_F(SafeSaving, ChainTooLongIsRefusedWithTheSystemsReason) {
  const std::string pipe = (folder / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("loop-b", folder / "loop-a");
  fs::create_symlink("loop-a", folder / "loop-b");
  const struct {
    const char* what;
    std::string link;
  } kCases[] = {
      {"41 links to a file", Chain(target, "tofile", 41)},
      {"41 links to a pipe", Chain(pipe, "topipe", 41)},
      {"a loop", (folder / "loop-a").string()},
  };
  const std::vector<std::string> before = Names();
  for (const auto& c : kCases) {
    const std::string refusal = "Cannot write " + c.link + ": Too many levels of symbolic links";
    EXPECT_EQ(ReplacementFile::Refusal(c.link), refusal) << c.what;
    EXPECT_EQ(ReplacementFile::KindRefusal(c.link), refusal) << c.what;
    EXPECT_EQ(Outcome(c.link), refusal) << c.what;
  }
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(Read(target), "precious");
  EXPECT_TRUE(fs::is_fifo(pipe));
  for (const std::string& name : before) {
    if (name != "target" && name != "pipe") {
      EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
    }
  }
}

// A pipe or a socket, named directly or at the end of links, is refused before any open: an
// open for writing would wait for a reader. A reader held open shows that nothing was written.
TEST_F(SafeSaving, PipesAndSocketsAreRefusedBeforeAnyOpen) {
  const std::string pipe = (folder / "pipe").string(), socket = (folder / "socket").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const struct {
    const char* what;
    std::string name;
  } kCases[] = {
      {"a pipe", pipe},
      {"a pipe at the end of 3 links", Chain(pipe, "topipe", 3)},
      {"a socket at the end of 3 links", Chain(socket, "tosocket", 3)},
  };
  for (const auto& c : kCases) {
    const std::string refusal = c.name + " is not a regular file";
    EXPECT_EQ(ReplacementFile::Refusal(c.name), refusal) << c.what;
    EXPECT_EQ(ReplacementFile::KindRefusal(c.name), refusal) << c.what;
    EXPECT_EQ(Outcome(c.name), refusal) << c.what;
  }
  char byte;
  EXPECT_LE(read(reader, &byte, 1), 0) << "the pipe was written";
  close(reader);
  close(listener);
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_TRUE(fs::is_socket(socket));
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(fs::is_symlink(folder / ("topipe" + std::to_string(i))));
}

// A link the system resolves by itself to a file that has no name any more (an open, deleted
// file in /proc/self/fd): there is nothing to replace, and the link must not become a file.
TEST_F(SafeSaving, LinkToAFileWithoutANameIsRefused) {
  const std::string gone = (folder / "gone").string();
  Write(gone, "old");
  const int fd = open(gone.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(unlink(gone.c_str()), 0);
  const std::string ghost = (folder / "ghost").string();
  fs::create_symlink("/proc/self/fd/" + std::to_string(fd), ghost);
  const std::string outcome = Outcome(ghost);
  close(fd);
  EXPECT_EQ(outcome, "Cannot write " + ghost +
                         ": its symbolic links lead to a file that has no name to replace");
  EXPECT_TRUE(fs::is_symlink(ghost));
  EXPECT_EQ(Names(), (std::vector<std::string>{"ghost", "target"}));
}

// The encoders: a cancel, a refused setting or an empty image loses nothing.
void CancelAtOnce(Quorvante::ImageCoder&, std::uintptr_t, std::uint32_t, std::uint32_t,
                  std::uint32_t, bool& cancel) {
  cancel = true;
}

TEST_F(SafeSaving, EncoderFailuresKeepTheOldFile) {
  const RasterImage image(40, 30, 0x00336699);
  {
    BmpEncoder encoder;
    encoder.SetProgressFunction(CancelAtOnce, 0);
    EXPECT_THROW(encoder.WriteImageFile(target, image), Quorvante::GraphicsAbort);
    EXPECT_THROW(BmpEncoder().WriteImageFile(target, RasterImage()), BmpEncoder::BmpError);
  }
  {
    JpegEncoder encoder;
    encoder.SetProgressFunction(CancelAtOnce, 0);
    EXPECT_THROW(encoder.WriteImageFile(target, image), Quorvante::GraphicsAbort);
    EXPECT_THROW(JpegEncoder().WriteImageFile(target, RasterImage()), JpegEncoder::JpegError);
  }
  EXPECT_EQ(Read(target), "precious");
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});

  // A whole write replaces it.
  BmpEncoder().WriteImageFile(target, image);
  EXPECT_EQ(ReadFileBytes(target).size(), 14u + 40u + 40u * 3u * 30u);
  JpegEncoder().WriteImageFile(target, image);
  EXPECT_EQ(ReadFileBytes(target).at(0), 0xFF);
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});
}

}  // namespace

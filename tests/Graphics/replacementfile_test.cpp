// Safe saving: the target changes only when a whole new file takes its place.
#include "Graphics/replacementfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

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

  fs::path folder;
  std::string target;
};

// Writes text through WriteReplacing.
bool WriteSafely(const std::string& target, const std::string& text) {
  return Quorvante::WriteReplacing(target, [&](std::FILE* stream) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  });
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

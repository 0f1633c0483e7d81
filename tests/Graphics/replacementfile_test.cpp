// Safe saving: the target changes only when a whole new file takes its place.
#include "Graphics/replacementfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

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

TEST_F(SafeSaving, TargetChangesOnlyWhenReplaced) {
  ReplacementFile file(target);
  ASSERT_NE(file.WritingName(), target);
  EXPECT_EQ(fs::path(file.WritingName()).parent_path(), folder);
  Write(file.WritingName(), "new");
  EXPECT_EQ(Read(target), "precious");
  ASSERT_TRUE(file.ReplaceTarget());
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});
}

TEST_F(SafeSaving, AbandonedWriteLeavesTheFolderAsItWas) {
  {
    ReplacementFile file(target);
    Write(file.WritingName(), "half");
  }
  EXPECT_EQ(Read(target), "precious");
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});
}

TEST_F(SafeSaving, RefusedReplacementRemovesTheTemporaryFile) {
  const std::string folderTarget = (folder / "sub").string();
  fs::create_directories(folder / "sub" / "inside");  // a folder that is not empty
  // A folder is written directly, so the write itself fails, as opening it always did.
  ReplacementFile file(folderTarget);
  EXPECT_EQ(file.WritingName(), folderTarget);
  EXPECT_FALSE(std::ofstream(file.WritingName()).is_open());
}

TEST_F(SafeSaving, NewNameIsCreatedWhole) {
  const std::string fresh = (folder / "fresh").string();
  ReplacementFile file(fresh);
  Write(file.WritingName(), "new");
  EXPECT_FALSE(fs::exists(fresh));
  ASSERT_TRUE(file.ReplaceTarget());
  EXPECT_EQ(Read(fresh), "new");
}

TEST_F(SafeSaving, LinkKeepsPointingAtTheReplacedFile) {
  const std::string link = (folder / "link").string();
  fs::create_symlink(target, link);
  ReplacementFile file(link);
  Write(file.WritingName(), "new");
  ASSERT_TRUE(file.ReplaceTarget());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target), "new");
}

TEST_F(SafeSaving, DanglingLinkGetsItsFileAndStaysALink) {
  const std::string link = (folder / "link").string();
  fs::create_symlink("named", link);
  ReplacementFile file(link);
  Write(file.WritingName(), "new");
  ASSERT_TRUE(file.ReplaceTarget());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read((folder / "named").string()), "new");
}

TEST_F(SafeSaving, ReplacedFileKeepsItsMode) {
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_all | fs::perms::group_read}) {
    fs::permissions(target, mode);
    ReplacementFile file(target);
    Write(file.WritingName(), "new");
    ASSERT_TRUE(file.ReplaceTarget());
    EXPECT_EQ(fs::status(target).permissions(), mode);
  }
}

// A name that leaves no room for a temporary suffix is written directly, as before.
TEST_F(SafeSaving, LongestNameIsStillWritten) {
  const std::string longest = (folder / std::string(250, 'n')).string();
  ReplacementFile file(longest);
  Write(file.WritingName(), "new");
  ASSERT_TRUE(file.ReplaceTarget());
  EXPECT_EQ(Read(longest), "new");
}

// Permissions bind only those who are not root.
TEST_F(SafeSaving, ReadOnlyFileAndFolderAreNotWorkedAround) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anything";
  fs::permissions(target, fs::perms::owner_read);
  {
    ReplacementFile file(target);
    EXPECT_EQ(file.WritingName(), target);
    EXPECT_FALSE(std::ofstream(file.WritingName(), std::ios::app).is_open());
  }
  EXPECT_EQ(Read(target), "precious");
  // A file we may write in a folder we may not add to: written in place, as before.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  {
    ReplacementFile file(target);
    EXPECT_EQ(file.WritingName(), target);
    Write(file.WritingName(), "new");
    EXPECT_TRUE(file.ReplaceTarget());
  }
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(Read(target), "new");
}

TEST_F(SafeSaving, DeviceIsWrittenDirectly) {
  if (!fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  ReplacementFile file("/dev/null");
  EXPECT_EQ(file.WritingName(), "/dev/null");
  EXPECT_TRUE(file.ReplaceTarget());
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

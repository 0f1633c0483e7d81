// The save formats: which ending chooses which, and what each would refuse before the picture
// is drawn.
#include "host/saveformats.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "host/exportoptions.h"
#include "support/fakehost.h"
#include "support/testfiles.h"

namespace {

using rasqet::test::ScratchFile;

TEST(SaveFormats, TheEndingChoosesTheFormatWhateverItsCase) {
  const struct {
    const char* name;
    const SaveFormat* format;
  } kCases[] = {
      {"plan.bmp", &kBmpFormat},
      {"PLAN.JPG", &kJpegFormat},
      {"a/b.Png", &kPngFormat},
      {"plan.jpeg", nullptr},
      {"plan", nullptr},
      {"pg", nullptr},
      {"", nullptr},
      {"bmp.txt", nullptr},
  };
  for (const auto& c : kCases) EXPECT_EQ(SaveFormatFor(c.name), c.format) << c.name;
}

// Only PNG is written behind the drawing: libpng takes rows top first, as the bands come.
TEST(SaveFormats, OnlyPngWritesBehindTheDrawing) {
  EXPECT_EQ(kBmpFormat.startBehind, nullptr);
  EXPECT_EQ(kJpegFormat.startBehind, nullptr);
  EXPECT_NE(kPngFormat.startBehind, nullptr);
}

// What each writer would refuse, found before the picture is drawn.
TEST(SaveFormats, RefusalsBeforeDrawing) {
  ResetHost();
  exportOptions = kDefaultExportOptions;
  const std::string folder = ScratchFile("refusals");
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/x";
  // Chains of symbolic links to a regular file and to a pipe: "<name>1" names the end, each
  // next link the one before.
  const auto chain = [&](const std::string& end, const std::string& name, int links) {
    for (int i = 1; i <= links; ++i) {
      std::filesystem::create_symlink(i == 1 ? end : name + std::to_string(i - 1),
                                      folder + "/" + name + std::to_string(i));
    }
    return folder + "/" + name + std::to_string(links);
  };
  rasqet::test::WriteTextFile(folder + "/old", "precious");
  ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
  const std::string tooLong = ": Too many levels of symbolic links";
  const struct {
    const char* what;
    const SaveFormat& format;
    std::string name;
    std::int32_t width, height, quality;
    std::string refusal;  // empty: goes ahead
  } kCases[] = {
      {"JPEG", kJpegFormat, file, 65535, 65535, 75, ""},
      {"JPEG too wide", kJpegFormat, file, 65536, 1, 75, "Image Too Large"},
      {"JPEG too tall", kJpegFormat, file, 1, 65536, 75, "Image Too Large"},
      {"JPEG quality 0", kJpegFormat, file, 8, 8, 0, "Value Out of Range"},
      {"JPEG quality 101", kJpegFormat, file, 8, 8, 101, "Value Out of Range"},
      {"BMP under 4 GiB", kBmpFormat, file, 37000, 37000, 75, ""},
      {"BMP over 4 GiB", kBmpFormat, file, 46000, 46000, 75, "Image Too Large"},
      {"PNG at libpng's limit", kPngFormat, file, 1000000, 1, 75, ""},
      {"PNG past it", kPngFormat, file, 1, 1000001, 75, "Image Too Large"},
      {"no size: the rasteriser's to say", kPngFormat, file, 0, 600, 75, ""},
      {"a folder", kPngFormat, folder, 8, 8, 75, folder + " is not a regular file"},
      {"a device", kBmpFormat, "/dev/null", 8, 8, 75, "/dev/null is not a regular file"},
      {"3 links to a file", kPngFormat, chain(folder + "/old", "f", 3), 8, 8, 75, ""},
      {"41 links to a file", kJpegFormat, chain(folder + "/old", "g", 41), 8, 8, 75,
       "Cannot write " + folder + "/g41" + tooLong},
      {"a pipe at the end of 3 links", kPngFormat, chain(folder + "/pipe", "p", 3), 8, 8, 75,
       folder + "/p3 is not a regular file"},
      {"a pipe at the end of 41 links", kJpegFormat, chain(folder + "/pipe", "q", 41), 8, 8, 75,
       "Cannot write " + folder + "/q41" + tooLong},
      {"too many links before a setting", kJpegFormat, folder + "/q41", 8, 8, 0,
       "Cannot write " + folder + "/q41" + tooLong},
  };
  for (const auto& c : kCases) {
    exportOptions.jpegQuality = c.quality;
    EXPECT_EQ(SaveRefusal(c.format, c.name.c_str(), c.width, c.height), c.refusal) << c.what;
  }
  // Asking changes nothing: the links stay links, the file and the pipe as they were.
  EXPECT_EQ(rasqet::test::ReadFileBytes(folder + "/old").size(), 8u);
  EXPECT_TRUE(std::filesystem::is_fifo(folder + "/pipe"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/g1"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/q41"));
}

}  // namespace

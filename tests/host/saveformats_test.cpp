// The save formats: which ending chooses which, and what each would refuse before the picture
// is drawn.
#include "host/saveformats.h"

#include <gtest/gtest.h>

#include <filesystem>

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
  };
  for (const auto& c : kCases) {
    exportOptions.jpegQuality = c.quality;
    EXPECT_EQ(SaveRefusal(c.format, c.name.c_str(), c.width, c.height), c.refusal) << c.what;
  }
}

}  // namespace

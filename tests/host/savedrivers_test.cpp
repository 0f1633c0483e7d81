// The save drivers: the settings they hand the encoders, the status line they keep and what
// the Esc key does.
#include "host/savedrivers.h"

#include <gtest/gtest.h>
#include <standin/win32standin.h>

#include <filesystem>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "host/exportoptions.h"
#include "support/fakehost.h"
#include "support/jpegtestsupport.h"
#include "support/pngtestsupport.h"
#include "support/testfiles.h"

namespace {

using Quorvante::RasterImage;
using rasqet::test::ReadFileBytes;
using rasqet::test::ScratchFile;
namespace fs = std::filesystem;

class SaveDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHost();
    exportOptions = kDefaultExportOptions;
  }
  void TearDown() override { StandinSetKeyDown(VK_ESCAPE, FALSE); }

  // The status lines shown, "" for a cleared line.
  static const std::vector<std::string>& Status() { return Host().statusLines; }
};

struct Report {
  std::uint32_t pass, passCount, progress;
  std::uint32_t shown;
};

// Whole passes in percent plus the pass's own share, each quotient truncated on its own.
TEST_F(SaveDriverTest, JpegProgressShowsThePercentOfAllPasses) {
  const Report kReports[] = {
      {1, 1, 0, 0},    {1, 1, 100, 100}, {2, 3, 50, 49},
      {3, 3, 100, 99}, {1, 4, 99, 24},   {4, 4, 3, 75},
  };
  Quorvante::JpegEncoder coder;
  for (const Report& r : kReports) {
    bool cancel = true;
    JpegProgress(coder, 0, r.pass, r.passCount, r.progress, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(Status().back(), "Saving JPG file... " + std::to_string(r.shown) + "%");
  }
}

TEST_F(SaveDriverTest, BmpProgressCountsTheOtherWay) {
  Quorvante::JpegEncoder coder;
  bool cancel = true;
  BmpProgress(coder, 0, 1, 1, 25, cancel);
  EXPECT_EQ(Status().back(), "Saving BMP file... 75%");
  EXPECT_FALSE(cancel);
}

TEST_F(SaveDriverTest, EscapeHeldCancels) {
  Quorvante::JpegEncoder coder;
  StandinSetKeyDown(VK_ESCAPE, TRUE);
  bool cancel = false;
  JpegProgress(coder, 0, 1, 1, 10, cancel);
  EXPECT_TRUE(cancel);
  cancel = false;
  BmpProgress(coder, 0, 1, 1, 10, cancel);
  EXPECT_TRUE(cancel);

  const std::string name = ScratchFile("cancelled.jpg");
  EXPECT_THROW(SaveJpegFile(RasterImage(16, 16, 0), name.c_str()), Quorvante::GraphicsAbort);
  EXPECT_THROW(SaveBmpFile(RasterImage(16, 16, 0), name.c_str()), Quorvante::GraphicsAbort);
  EXPECT_FALSE(fs::exists(name));

  // Once writing, a PNG file is finished whatever the key says.
  cancel = true;
  PngProgress(coder, 0, 1, 1, 10, cancel);
  EXPECT_FALSE(cancel);
  const std::string png = ScratchFile("not-cancelled.png");
  SavePngFile(RasterImage(16, 16, 0), png.c_str());
  EXPECT_TRUE(Host().errorBoxes.empty());
  EXPECT_EQ(PngSupport::DecodePngFile(png).width, 16);
}

// A 4-row BMP: 100 before the first row, the rows from the bottom up, 0 after the last.
TEST_F(SaveDriverTest, BmpStatusLineForFourRows) {
  SaveBmpFile(RasterImage(3, 4, 0), ScratchFile("four.bmp").c_str());
  EXPECT_EQ(Status(), (std::vector<std::string>{"Saving BMP file...", "Saving BMP file... 100%",
                                                "Saving BMP file... 25%", "Saving BMP file... 50%",
                                                "Saving BMP file... 75%", "Saving BMP file... 100%",
                                                "Saving BMP file... 0%", ""}));
  EXPECT_EQ(ReadFileBytes(ScratchFile("four.bmp")).at(28), 24);  // bits per pixel
}

TEST_F(SaveDriverTest, PngStatusLineForFourRows) {
  SavePngFile(RasterImage(3, 4, 0), ScratchFile("four.png").c_str());
  EXPECT_EQ(Status(), (std::vector<std::string>{"Saving PNG file...", "Saving PNG file... 0%",
                                                "Saving PNG file... 25%", "Saving PNG file... 50%",
                                                "Saving PNG file... 75%", ""}));
  EXPECT_TRUE(Host().errorBoxes.empty());
}

// flags 3: greyscale and progressive at the configured quality; flags 8: colour, sequential.
TEST_F(SaveDriverTest, JpegSettingsComeFromTheOptions) {
  const struct {
    std::int32_t flags, quality;
    int components;
    bool progressive;
  } kCases[] = {{3, 90, 1, true}, {8, 75, 3, false}, {kProgressive, 20, 3, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.flags);
    exportOptions.flags = c.flags;
    exportOptions.jpegQuality = c.quality;
    const std::string name = ScratchFile("flags" + std::to_string(c.flags) + ".jpg");
    SaveJpegFile(RasterImage(40, 24, 0x00336699), name.c_str());
    const auto bytes = ReadFileBytes(name);
    const auto coefficients = JpegSupport::ReadJpegCoefficients(bytes);
    EXPECT_EQ(coefficients.progressive, c.progressive);
    ASSERT_EQ(static_cast<int>(coefficients.components.size()), c.components);
    const auto decoded = JpegSupport::DecodeJpegStrict(bytes);
    EXPECT_EQ(decoded.width, 40);
    // The same bytes as the encoder writes when set up by hand.
    Quorvante::JpegEncoder reference;
    reference.SetQuality(static_cast<std::uint32_t>(c.quality));
    const std::string referenceName = ScratchFile("reference.jpg");
    reference.SetGrayscale(c.components == 1);
    reference.SetProgressive(c.progressive);
    reference.WriteImageFile(referenceName, RasterImage(40, 24, 0x00336699));
    EXPECT_EQ(bytes, ReadFileBytes(referenceName));
  }
}

// The JPEG and BMP drivers let failures pass to their caller; the PNG driver says so itself.
TEST_F(SaveDriverTest, FailuresInAMissingFolder) {
  const std::string missing = ScratchFile("no-such-folder/out");
  try {
    SaveBmpFile(RasterImage(2, 2, 0), (missing + ".bmp").c_str());
    FAIL();
  } catch (const Quorvante::GraphicsException& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot Open Input File " + missing + ".bmp");
  }
  EXPECT_EQ(Status().back(), "Saving BMP file...");
  EXPECT_THROW(SaveJpegFile(RasterImage(2, 2, 0), (missing + ".jpg").c_str()),
               Quorvante::JpegEncoder::JpegError);
  SavePngFile(RasterImage(2, 2, 0), (missing + ".png").c_str());
  EXPECT_EQ(Host().errorBoxes, std::vector<std::string>{"Error saving PNG file!\n" + missing +
                                                        ".png: No such file or directory"});
  EXPECT_EQ(Status().back(), "");
  EXPECT_FALSE(fs::exists(fs::path(missing).parent_path()));
}

}  // namespace

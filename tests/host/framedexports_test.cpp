// Whole-drawing exports of a drawing framed by a sheet border, as nearly every real sheet is:
// the frame is whole in the picture (all four sides, whichever way the host maps a window's
// far edge), the picture is the size asked for, and a picture drawn in many bands is the
// picture drawn in one, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Graphics/pngencoder.h"
#include "Graphics/rasterimage.h"
#include "exportscripts.h"
#include "support/hostsession.h"
#include "support/pngtestsupport.h"
#include "support/testfiles.h"

namespace {

using rasqet::test::CommandResult;
using rasqet::test::FirstOptions;
using rasqet::test::Options;
using rasqet::test::ReadFileBytes;
using rasqet::test::RunHost;
using rasqet::test::TestDir;

const std::string kModule = RASQET_MODULE;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct Sheet {
  const char* name;
  int width, height;  // millimetres
};

// A closed polyline around the sheet, black, and a cross inside it.
std::string FrameDrawing(const Sheet& sheet) {
  const std::string w = std::to_string(sheet.width), h = std::to_string(sheet.height);
  return "0\nSECTION\n2\nENTITIES\n"
         "0\nLWPOLYLINE\n8\n0\n62\n7\n90\n4\n70\n1\n10\n0\n20\n0\n10\n" +
         w + "\n20\n0\n10\n" + w + "\n20\n" + h + "\n10\n0\n20\n" + h +
         "\n"
         "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n11\n" +
         w + "\n21\n" + h + "\n0\nENDSEC\n0\nEOF\n";
}

// The box around every pixel that is not white.
struct InkBox {
  int left = -1, top = -1, right = -1, bottom = -1;
};

InkBox InkBoxOf(const PngSupport::DecodedPng& picture) {
  InkBox box;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) == kWhite) continue;
      if (box.left < 0 || x < box.left) box.left = x;
      if (x > box.right) box.right = x;
      if (box.top < 0) box.top = y;
      box.bottom = y;
    }
  }
  return box;
}

// The share of the pixels from (x, y) along dx, dy for n steps that are not white.
double InkAlong(const PngSupport::DecodedPng& picture, int x, int y, int dx, int dy, int n) {
  int ink = 0;
  for (int i = 0; i < n; ++i) ink += picture.At(x + i * dx, y + i * dy) != kWhite;
  return n > 0 ? double(ink) / n : 0;
}

struct Size {
  int width, height;
};

struct Mode {
  const char* name;
  const char* click;  // the dialog's radio button
};

const Sheet kSheets[] = {{"A3 landscape", 420, 297},
                         {"A3 portrait", 297, 420},
                         {"A4 landscape", 297, 210},
                         {"A4 portrait", 210, 297}};
const Size kSizes[] = {{800, 600}, {4000, 3000}, {8000, 6000}};
const Mode kModes[] = {{"Normal", "1011"}, {"Blank", "1012"}, {"Crop", "1013"}};

class FramedExport : public ::testing::TestWithParam<std::tuple<int, const char*>> {};

TEST_P(FramedExport, AllFourSidesAtTheAskedSize) {
  const Sheet& sheet = kSheets[std::get<0>(GetParam())];
  const std::string farEdge = std::get<1>(GetParam());
  const std::string dir = TestDir();
  std::ofstream(dir + "/drawing.dxf") << FrameDrawing(sheet);
  // PNG at the fastest level (1006).
  std::string script = FirstOptions(800, 600, "1006");
  for (const Size& size : kSizes) {
    for (const Mode& mode : kModes) {
      script += Options(size.width, size.height, mode.click) + "export \"PNG File\" " +
                std::to_string(size.width) + mode.name + ".png\n";
    }
  }
  const CommandResult t = RunHost(
      dir, kModule, script, {"--strict", "--drawing", dir + "/drawing.dxf", "--far-edge", farEdge});
  ASSERT_EQ(t.exitCode, 0) << t.output;

  const bool wide = sheet.width * 3 > sheet.height * 4;  // relatively wider than 4 : 3
  for (const Size& size : kSizes) {
    for (const Mode& mode : kModes) {
      SCOPED_TRACE(std::string(sheet.name) + ", far edge " + farEdge + ", " +
                   std::to_string(size.width) + " x " + std::to_string(size.height) + " " +
                   mode.name);
      const auto picture =
          PngSupport::DecodePngFile(dir + "/" + std::to_string(size.width) + mode.name + ".png");
      const bool crop = std::string(mode.name) == "Crop";
      if (crop) {
        // Crop shrinks one side to the sheet's aspect and keeps the other.
        EXPECT_EQ(wide ? picture.width : picture.height, wide ? size.width : size.height);
        EXPECT_LE(picture.width, size.width);
        EXPECT_LE(picture.height, size.height);
      } else {
        EXPECT_EQ(picture.width, size.width);
        EXPECT_EQ(picture.height, size.height);
      }
      const InkBox box = InkBoxOf(picture);
      ASSERT_GE(box.left, 0) << "no ink at all";
      // The frame spans the picture along the side that was not widened (both with Crop, but
      // for the pixel Crop's truncation may leave).
      const int slack = crop ? 1 : 0;
      if (wide || crop) {
        EXPECT_LE(box.left, slack);
        EXPECT_GE(box.right, picture.width - 1 - slack);
      }
      if (!wide || crop) {
        EXPECT_LE(box.top, slack);
        EXPECT_GE(box.bottom, picture.height - 1 - slack);
      }
      // All four sides are drawn along their whole length.
      const int across = box.right - box.left + 1, down = box.bottom - box.top + 1;
      EXPECT_GT(InkAlong(picture, box.left, box.top, 1, 0, across), 0.99) << "top side";
      EXPECT_GT(InkAlong(picture, box.left, box.bottom, 1, 0, across), 0.99) << "bottom side";
      EXPECT_GT(InkAlong(picture, box.left, box.top, 0, 1, down), 0.99) << "left side";
      EXPECT_GT(InkAlong(picture, box.right, box.top, 0, 1, down), 0.99) << "right side";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SheetsAndEdges, FramedExport,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3),
                                            ::testing::Values("exclusive", "inclusive")),
                         [](const ::testing::TestParamInfo<FramedExport::ParamType>& param) {
                           std::string name = kSheets[std::get<0>(param.param)].name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name + "_" + std::get<1>(param.param);
                         });

// The raster a 24-bit BMP of width x height holds (rows from the bottom, no padding at a width
// that is a multiple of 4), as the module drew it, less the spare byte.
Quorvante::RasterImage RasterOfBmp(const std::vector<std::uint8_t>& bmp, int width, int height) {
  Quorvante::RasterImage image(width, height, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bmp.data() + 54 + std::size_t(height - 1 - y) * width * 3;
    for (int x = 0; x < width; ++x) {
      image.Pixels()[std::size_t(y) * width + x] =
          Quorvante::MakePixel(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
  }
  return image;
}

// Bands only split the drawing work: the sample drawing (wide walls, arcs, fills, hidden
// layers) and a DXF drawing with text and hatches, written as BMP in one band and in bands of
// a few rows down to one row, give the same bytes, with the margins blank or not. The PNG file,
// written band by band while the later bands are drawn, has the bytes the PNG writer gives
// the finished picture.
TEST(BandedExport, ManyBandsGiveTheOneBandPicture) {
  const std::string dir = TestDir();
  const std::string text = std::string(STANDIN_TEST_DATA) + "/drawings/text.dxf";
  const struct {
    const char* name;
    std::vector<std::string> options;
  } kDrawings[] = {{"sample", {}}, {"text", {"--drawing", text}}};
  for (const auto& drawing : kDrawings) {
    for (const char* mode : {"1011", "1012"}) {
      std::vector<std::uint8_t> oneBand;
      for (const char* bandPixels : {"", "100000", "9001", "1000"}) {
        SCOPED_TRACE(std::string(drawing.name) + " " + mode + " in bands of " + bandPixels);
        std::vector<std::string> options = drawing.options;
        options.push_back("--strict");
        if (*bandPixels != '\0') {
          setenv("RASQET_BAND_PIXELS", bandPixels, 1);
        } else {
          unsetenv("RASQET_BAND_PIXELS");
        }
        const CommandResult t = RunHost(
            dir, kModule,
            FirstOptions(1000, 750, mode) + "SAVEBMP\nbanded.bmp\nexport \"PNG File\" banded.png\n",
            options);
        unsetenv("RASQET_BAND_PIXELS");
        std::remove((dir + "/registry.reg").c_str());  // the next run starts from the defaults
        ASSERT_EQ(t.exitCode, 0) << t.output;
        const std::vector<std::uint8_t> bytes = ReadFileBytes(dir + "/banded.bmp");
        ASSERT_EQ(bytes.size(), 54u + 1000 * 750 * 3);
        if (oneBand.empty()) {
          oneBand = bytes;
        } else {
          EXPECT_TRUE(bytes == oneBand) << "differs from the picture drawn in one band";
        }
        Quorvante::PngEncoder encoder;
        encoder.SetCompressionLevel(9);
        encoder.WriteImageFile(dir + "/finished.png", RasterOfBmp(bytes, 1000, 750));
        EXPECT_TRUE(ReadFileBytes(dir + "/banded.png") == ReadFileBytes(dir + "/finished.png"))
            << "the PNG file differs from the finished picture's";
      }
    }
  }
}

}  // namespace

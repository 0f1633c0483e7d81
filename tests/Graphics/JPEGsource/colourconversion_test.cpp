// Colour conversion, padding to whole MCUs, down-sampling and the cutting into data units.
#include <gtest/gtest.h>

#include <array>

#include "Graphics/JPEGsource/jpegcolourconversion.h"
#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpgencodercomponent.h"
#include "Graphics/JPEGsource/jpgforwarddct.h"
#include "Graphics/JPEGsource/jpgquantizationtable.h"
#include "Graphics/JPEGsource/jpgzigzag.h"
#include "encodertestsupport.h"

namespace rasqet::test {
namespace {

using Quorvante::JpegEncoder;
using Quorvante::JpegEncoderComponent;
using Quorvante::RasterImage;

// One RGB input and the Y, Cb and Cr bytes each conversion function must return for it; the grey
// inputs (white, black and 128) must give both chroma values 128.
struct PixelCase {
  std::uint8_t red, green, blue;
  std::uint8_t y, cb, cr;
};

class PixelConversionTest : public ::testing::TestWithParam<PixelCase> {};

// Each of the three functions is checked on its own, so a failure names the channel that went
// wrong.
TEST_P(PixelConversionTest, MatchesTheFixedPointFormulas) {
  const PixelCase& c = GetParam();
  EXPECT_EQ(Quorvante::RgbToY(c.red, c.green, c.blue), c.y);
  EXPECT_EQ(Quorvante::RgbToCb(c.red, c.green, c.blue), c.cb);
  EXPECT_EQ(Quorvante::RgbToCr(c.red, c.green, c.blue), c.cr);
}

// The last case (1, 2, 3 giving 2, 129, 127) is the pixel that OnePixelFillsWholePlanes below
// expects to fill every plane.
INSTANTIATE_TEST_SUITE_P(Examples, PixelConversionTest,
                         ::testing::Values(PixelCase{255, 255, 255, 255, 128, 128},
                                           PixelCase{0, 0, 0, 0, 128, 128},
                                           PixelCase{128, 128, 128, 128, 128, 128},
                                           PixelCase{255, 0, 0, 76, 85, 255},  // Cr clamped
                                           PixelCase{0, 255, 0, 150, 44, 21},
                                           PixelCase{0, 0, 255, 29, 255, 107},  // Cb clamped
                                           PixelCase{1, 2, 3, 2, 129, 127}));

// Three components with the tables of quality 100 (all values 1), as an encoder holds them.
struct Components {
  // Index 0 is built from the luminance table and index 1 from the chrominance one; it is declared
  // before c, so it is constructed before the components that are handed the addresses of its
  // elements and destroyed after them.
  std::array<Quorvante::ForwardDctTable, 2> tables;
  std::array<JpegEncoderComponent, 3> c;
  Components() {
    // The quantization tables are local: only the DCT tables built from their values are kept.
    std::array<Quorvante::JpegQuantizationTable, 2> quantization;
    quantization[0].LoadLuminanceValues(100);
    quantization[1].LoadChrominanceValues(100);
    for (int i = 0; i < 2; ++i) tables[i] = Quorvante::BuildForwardDctTable(quantization[i].values);
    // Component 0 takes the luminance table; components 1 and 2 share the chrominance table.
    for (int i = 0; i < 3; ++i) c[i].SetTransformTable(&tables[i == 0 ? 0 : 1]);
  }
};

TEST(ColourConversion, WholeRowsMatchThePixelFormulas) {
  // Widths around the groups of eight (and sixteen, with AVX2) pixels converted together.
  for (const int width : {1, 7, 8, 9, 15, 16, 17, 23, 24, 37, 40}) {
    // The seed is the width, so each width converts a different picture.
    const RasterImage image = MakeNoisePicture(width, 3, static_cast<std::uint32_t>(width));
    Components k;
    JpegEncoder encoder;
    Quorvante::RasterRows rows(image);
    Quorvante::ConvertColour(encoder, rows, 1, 1, k.c[0], k.c[1], k.c[2], 1);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < width; ++x) {
        const Quorvante::Pixel p = *image.PixelAt(y * width + x);
        const std::uint8_t r = Quorvante::PixelRed(p), g = Quorvante::PixelGreen(p),
                           b = Quorvante::PixelBlue(p);
        // Samples are stored row by row with a stride of SampleColumns, which can exceed the width
        // because planes are padded to whole MCUs (9 pixels give 16 columns below).
        const std::size_t at = static_cast<std::size_t>(y) * k.c[0].SampleColumns() + x;
        ASSERT_EQ(k.c[0].Samples()[at], Quorvante::RgbToY(r, g, b)) << width << " " << x;
        ASSERT_EQ(k.c[1].Samples()[at], Quorvante::RgbToCb(r, g, b)) << width << " " << x;
        ASSERT_EQ(k.c[2].Samples()[at], Quorvante::RgbToCr(r, g, b)) << width << " " << x;
      }
    }
  }
}

// A 1 x 1 picture still yields one full 8 x 8 block per plane, every sample a copy of the single
// converted pixel.
TEST(ColourConversion, OnePixelFillsWholePlanes) {
  Components k;
  JpegEncoder encoder;
  const RasterImage image(1, 1, Quorvante::MakePixel(1, 2, 3));
  Quorvante::RasterRows rows(image);
  Quorvante::ConvertColour(encoder, rows, 1, 1, k.c[0], k.c[1], k.c[2], 1);
  const std::uint8_t expected[3] = {2, 129, 127};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(k.c[i].SampleRows(), 8u);
    ASSERT_EQ(k.c[i].SampleColumns(), 8u);
    for (int s = 0; s < 64; ++s) EXPECT_EQ(k.c[i].Samples()[s], expected[i]);
  }
}

// A 9 x 9 picture pads to 16 x 16; each sample is compared with its source inside the same plane,
// so the check needs no converted values.
TEST(ColourConversion, PaddingRepeatsTheLastColumnAndRow) {
  Components k;
  JpegEncoder encoder;
  const RasterImage image = MakeNoisePicture(9, 9, 11);
  Quorvante::RasterRows rows(image);
  Quorvante::ConvertColour(encoder, rows, 1, 1, k.c[0], k.c[1], k.c[2], 1);
  for (const JpegEncoderComponent& c : k.c) {
    ASSERT_EQ(c.SampleColumns(), 16u);
    ASSERT_EQ(c.SampleRows(), 16u);
    const std::uint8_t* s = c.Samples();
    for (int row = 0; row < 16; ++row) {
      // Rows 9 to 15 repeat row 8.
      const int source = row < 9 ? row : 8;
      for (int column = 0; column < 16; ++column) {
        // Columns 9 to 15 repeat column 8 of the source row.
        const int from = source * 16 + (column < 9 ? column : 8);
        EXPECT_EQ(s[row * 16 + column], s[from]) << row << "," << column;
      }
    }
  }
}

// Luminance at frequencies 2 x 2 and chroma at 1 x 1 make a 16 x 16 MCU, so a 20 x 20 picture
// becomes 2 x 2 MCUs and 32 x 32 samples in each plane.
TEST(ColourConversion, SampleGeometryOfADownSampledFrame) {
  Components k;
  JpegEncoder encoder;
  k.c[0].SetHorizontalFrequency(2);
  k.c[0].SetVerticalFrequency(2);
  const RasterImage image = MakeTestPicture(20, 20);
  Quorvante::RasterRows rows(image);
  Quorvante::ConvertColour(encoder, rows, 2, 2, k.c[0], k.c[1], k.c[2], 1);
  EXPECT_EQ(k.c[1].SampleRows(), 32u);
  EXPECT_EQ(k.c[1].SampleColumns(), 32u);
  EXPECT_EQ(k.c[1].ScanRows(), 2u);
  EXPECT_EQ(k.c[1].ScanColumns(), 2u);
  // The scan counts cover the picture itself: luminance needs 20 / 8 rounded up, 3 units, and
  // chroma, at half resolution, needs 10 / 8 rounded up, 2.
  EXPECT_EQ(k.c[0].ScanRows(), 3u);
  EXPECT_EQ(k.c[0].ScanColumns(), 3u);
  // Data units fill whole MCUs, so luminance gets 2 x 2 per MCU, 4 x 4 in all, and the averaged 16
  // x 16 chroma plane gets 2 x 2.
  k.c[0].BuildDataUnits(2, 2, [] {});
  k.c[1].BuildDataUnits(2, 2, [] {});
  EXPECT_EQ(k.c[0].DataUnitRows(), 4u);
  EXPECT_EQ(k.c[0].DataUnitColumns(), 4u);
  EXPECT_EQ(k.c[1].DataUnitRows(), 2u);
  EXPECT_EQ(k.c[1].DataUnitColumns(), 2u);
  EXPECT_EQ(k.c[1].Samples(), nullptr);  // the plane is freed once the data units exist
}

// A 16 x 16 chroma plane averaged over 2 x 2 groups gives exactly one data unit.
TEST(ColourConversion, AveragingTruncates) {
  Components k;
  JpegEncoder encoder;
  JpegEncoderComponent& c = k.c[1];
  c.AllocateSamples(16, 16, 2, 2);
  // Every 2 x 2 group holds 1, 2, 3, 4: the average 2.5 is truncated to 2.
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      // column % 2 + 2 * (row % 2) runs 0 to 3 across each group, so every group holds 1, 2, 3 and
      // 4.
      c.Samples()[row * 16 + column] = static_cast<std::uint8_t>(1 + column % 2 + 2 * (row % 2));
    }
  }
  c.BuildDataUnits(2, 2, [] {});
  ASSERT_EQ(c.DataUnitRows(), 1u);
  // Level-shifted by 128, the flat value 2 becomes -126, and its DC coefficient is -126 * 8 =
  // -1008.
  EXPECT_EQ(c.DataUnit(0, 0)[0], (2 - 128) * 8);  // a flat block of 2, quantized by 1
  // A flat block has no AC energy, so all 63 other coefficients must be zero.
  for (int k2 = 1; k2 < 64; ++k2) EXPECT_EQ(c.DataUnit(0, 0)[k2], 0);
}

// Only the Y value of the pixel is kept; the other 63 samples of its block are 128, which is zero
// after the level shift.
TEST(ColourConversion, GrayscalePadsWithMidGrey) {
  Components k;
  JpegEncoder encoder;
  const RasterImage image(1, 1, Quorvante::MakePixel(200, 10, 90));
  Quorvante::RasterRows rows(image);
  Quorvante::ConvertGrayscale(encoder, rows, k.c[0], 1);
  ASSERT_EQ(k.c[0].DataUnitRows(), 1u);
  ASSERT_EQ(k.c[0].ScanColumns(), 1u);
  Quorvante::SampleBlock block;
  for (auto& s : block) s = 128;
  block[0] = Quorvante::RgbToY(200, 10, 90);
  std::int16_t unit[64];
  // The expected unit is built from the same padded block and luminance table, so the test does
  // not depend on DCT values worked out by hand.
  Quorvante::ForwardDct(block, 8, k.tables[0], unit);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(k.c[0].DataUnit(0, 0)[i], unit[i]) << i;
}

}  // namespace
}  // namespace rasqet::test

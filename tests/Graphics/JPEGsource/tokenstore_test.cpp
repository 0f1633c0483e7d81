// The token store keeps a sequential scan's symbols for its output half: what it keeps must come
// back exactly, it must keep only whole rows within its limit, and a file must carry the right
// coefficients whether the store kept every row, some or none.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpegtokenstore.h"
#include "Graphics/rasterimage.h"
#include "encodertestsupport.h"
#include "support/jpegtestsupport.h"

namespace Quorvante {
namespace {

struct Token {
  bool dc;
  std::uint32_t symbol;
  std::uint32_t appended;
};

// Rows of random tokens: DC categories 0 to 11 (all that 8-bit samples give) and every AC
// symbol, with random appended bits, and the ends of units without an end of block.
std::vector<std::vector<Token>> RandomRows(std::uint32_t rowCount, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::vector<Token>> rows(rowCount);
  for (auto& row : rows) {
    const std::uint32_t tokens = random() % 300;
    for (std::uint32_t i = 0; i < tokens; ++i) {
      const bool dc = random() % 4 == 0;
      if (!dc && random() % 16 == 0) {
        row.push_back({false, JpegTokenStore::kUnitEnd, 0});
        continue;
      }
      const std::uint32_t symbol = dc ? random() % 12 : random() % 256;
      const std::uint32_t count = dc ? symbol : symbol & 15;
      row.push_back({dc, symbol, static_cast<std::uint32_t>(random()) & ((1u << count) - 1)});
    }
  }
  return rows;
}

TEST(TokenStore, KeepsWholeRowsWithinItsLimitAndGivesThemBack) {
  const auto rows = RandomRows(40, 7);
  for (std::size_t limit : {std::size_t{0}, std::size_t{8}, std::size_t{500}, std::size_t{6000},
                            std::size_t{1} << 20}) {
    SCOPED_TRACE(limit);
    JpegTokenStore store(limit);
    JpegTokenStore::Writer writer(store);
    std::uint64_t bytes = 0;
    std::uint32_t fitting = 0;  // rows whose symbols end within the limit: these are kept
    for (const auto& row : rows) {
      // Each row through a copy of the writer, handed back after it, as the coding loops do.
      JpegTokenStore::Writer rowWriter = writer;
      for (const Token& t : row) {
        const std::uint32_t count = t.dc ? t.symbol : t.symbol & 15;
        if (t.dc) {
          rowWriter.RecordDc(t.symbol, t.appended);
        } else if (t.symbol == JpegTokenStore::kUnitEnd) {
          rowWriter.RecordUnitEnd();
        } else {
          rowWriter.RecordAc(t.symbol, t.appended, count);
        }
        // One word, or two for more appended bits and for a unit's end.
        bytes += count <= 7 && t.symbol != JpegTokenStore::kUnitEnd ? 2 : 4;
      }
      rowWriter.EndMcuRow();
      writer = rowWriter;
      if (bytes <= limit) ++fitting;
    }
    writer.Finish();
    EXPECT_EQ(store.Rows(), fitting);
    JpegTokenStore::Reader reader(store);
    for (std::uint32_t r = 0; r < store.Rows(); ++r) {
      for (const Token& t : rows[r]) {
        std::uint32_t symbol;
        std::uint32_t appended;
        if (t.dc) {
          reader.ReadDc(symbol, appended);
        } else {
          reader.ReadAc(symbol, appended);
        }
        ASSERT_EQ(symbol, t.symbol) << "row " << r;
        ASSERT_EQ(appended, t.appended) << "row " << r;
      }
    }
  }
}

// Noise at quality 100 costs far more than the store's eighth of the raster, flat rows almost
// nothing: the store keeps every row of a flat picture, the flat rows above a band of noise,
// and no row of a picture that is noise from the top. Each file must carry the
// coefficients of the picture, with and without restart markers and in every sampling.
TEST(TokenStore, FilesCarryTheirCoefficientsHoweverManyRowsWereKept) {
  struct Case {
    const char* name;
    std::int32_t noiseFromRow;  // rows above are flat grey
  };
  const std::int32_t width = 96, height = 160;
  const Case cases[] = {{"every row kept", height}, {"noise below", 96}, {"noise from the top", 0}};
  const rasqet::test::Sampling samplings[][3] = {
      {{1, 1}, {1, 1}, {1, 1}}, {{2, 2}, {1, 1}, {1, 1}}, {{2, 1}, {1, 1}, {1, 1}}};
  const RasterImage noise = rasqet::test::MakeNoisePicture(width, height, 5);
  for (const Case& c : cases) {
    RasterImage image(width, height, MakePixel(90, 140, 200));
    for (std::int32_t i = c.noiseFromRow * width; i < width * height; ++i) {
      *image.PixelAt(i) = *noise.PixelAt(i);
    }
    for (const auto& sampling : samplings) {
      for (std::uint32_t restartRows : {0u, 1u}) {
        SCOPED_TRACE(std::string(c.name) + ", sampling " + std::to_string(sampling[0].horizontal) +
                     "x" + std::to_string(sampling[0].vertical) + ", restart rows " +
                     std::to_string(restartRows));
        JpegEncoder encoder;
        encoder.SetQuality(100);
        encoder.SetRestartRows(restartRows);
        for (std::uint32_t id = 1; id <= 3; ++id) {
          encoder.SetComponentSampling(id, sampling[id - 1].horizontal, sampling[id - 1].vertical);
        }
        const auto file =
            JpegSupport::ReadJpegCoefficients(rasqet::test::EncodeToMemory(encoder, image));
        ASSERT_EQ(file.components.size(), 3u);
        for (int id = 1; id <= 3; ++id) {
          const auto expected = rasqet::test::ExpectedDataUnits(image, 100, id, sampling, false);
          const auto& component = file.components[static_cast<std::size_t>(id - 1)];
          for (int row = 0; row < expected.blocksHigh; ++row) {
            for (int column = 0; column < expected.blocksWide; ++column) {
              const auto& want =
                  expected.blocks[static_cast<std::size_t>(row * expected.blocksWide + column)];
              const auto& got = component.Block(row, column);
              for (int k = 0; k < 64; ++k) {
                ASSERT_EQ(got[static_cast<std::size_t>(k)], want[static_cast<std::size_t>(k)])
                    << "component " << id << " block " << row << "," << column << " k " << k;
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace Quorvante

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
  std::uint32_t table;  // 0 to 3
  std::uint32_t symbol;
  std::uint32_t appended;
};

struct Row {
  std::vector<Token> tokens;
  std::int32_t predictions[3];
};

// Rows of random pieces: DC categories 0 to 11 (all that 8-bit samples give) and every AC
// symbol, of every table, with random appended bits, and random DC predictions.
std::vector<Row> RandomRows(std::uint32_t rowCount, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Row> rows(rowCount);
  for (Row& row : rows) {
    const std::uint32_t tokens = random() % 300;
    for (std::uint32_t i = 0; i < tokens; ++i) {
      const std::uint32_t table = random() % 4;
      const bool dc = table % 2 == 0;
      const std::uint32_t symbol = dc ? random() % 12 : random() % 256;
      const std::uint32_t count = symbol & 15;
      row.tokens.push_back(
          {table, symbol, static_cast<std::uint32_t>(random()) & ((1u << count) - 1)});
    }
    for (std::int32_t& prediction : row.predictions) {
      prediction = static_cast<std::int32_t>(random() % 4096) - 2048;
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
    std::uint32_t fitting = 0;  // rows whose pieces end within the limit: these are kept
    for (const Row& row : rows) {
      // Each row through a copy of the writer, handed back after it, as the coding loops do.
      JpegTokenStore::Writer rowWriter = writer;
      for (const Token& t : row.tokens) {
        const std::uint32_t count = t.symbol & 15;
        rowWriter.Record(JpegTokenStore::Piece(t.table, t.symbol), t.appended, count);
        bytes += count <= 5 ? 2 : 4;  // one word, or two for more appended bits
      }
      rowWriter.EndMcuRow(row.predictions, 3);
      writer = rowWriter;
      if (bytes <= limit) ++fitting;
    }
    writer.Finish();
    ASSERT_EQ(store.Rows(), fitting);
    JpegTokenStore::Reader reader(store);
    for (std::uint32_t r = 0; r < store.Rows(); ++r) {
      std::vector<std::uint32_t> pieces, appended;
      reader.ReadRow([&](std::uint32_t piece, std::uint32_t bits) {
        pieces.push_back(piece);
        appended.push_back(bits);
      });
      ASSERT_EQ(pieces.size(), rows[r].tokens.size()) << "row " << r;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Token& t = rows[r].tokens[i];
        ASSERT_EQ(pieces[i], JpegTokenStore::Piece(t.table, t.symbol)) << "row " << r;
        ASSERT_EQ(appended[i], t.appended) << "row " << r;
      }
    }
    if (fitting != 0) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.PredictionsAfterKeptRows()[i], rows[fitting - 1].predictions[i]);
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

// The token store keeps a sequential scan's symbols for its output half: what it keeps must come
// back exactly, it must keep only whole rows within its limit, and a file must carry the right
// coefficients whether the store kept every row, some or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Graphics/JPEGsource/jpegcpu.h"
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

#if QUORVANTE_AVX_PATHS
// The words the symbol-by-symbol recording writes for a data unit's AC coefficients with table
// acTable, or nothing where it needs two words or a run of 16 zeros (which the wide maker
// leaves to it).
std::vector<std::uint16_t> ShortAcWords(const std::int16_t* unit, std::uint32_t acTable,
                                        bool& allShort) {
  std::vector<std::uint16_t> words;
  allShort = true;
  std::uint32_t run = 0;
  for (int k = 1; k < 64; ++k) {
    const std::int32_t value = unit[k];
    if (value == 0) {
      ++run;
      continue;
    }
    const std::uint32_t magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
    std::uint32_t size = 0;
    while ((magnitude >> size) != 0) ++size;
    if (run >= 16 || size > 5) allShort = false;
    const std::uint32_t bits =
        static_cast<std::uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1);
    words.push_back(static_cast<std::uint16_t>((acTable << 8 | run << 4 | size) << 5 | bits));
    run = 0;
  }
  if (unit[63] == 0) words.push_back(static_cast<std::uint16_t>(acTable << 8 << 5));
  return words;
}

// The wide maker gives the words of the symbol-by-symbol recording, or declines, for units of
// every kind: empty, sparse and dense, with the last coefficient coded or not, with runs of 15
// and 16 zeros, sizes of 5 and 6 bits, and values at both signs.
TEST(TokenStore, WideAcWordsAreTheSymbolBySymbolOnes) {
  if (!ChooseCpuPaths(DetectCpuFeatures(), nullptr).avx512Vbmi2) {
    GTEST_SKIP() << "no AVX-512 VBMI2 here";
  }
  std::mt19937 random(11);
  const std::int32_t largest[] = {1, 3, 31, 32, 1023};
  const std::uint32_t densities[] = {0, 1, 4, 16, 50, 64};  // in 64ths
  for (int trial = 0; trial < 20000; ++trial) {
    alignas(64) std::int16_t unit[64];
    const std::int32_t most = largest[random() % 5];
    const std::uint32_t density = densities[random() % 6];
    for (int k = 0; k < 64; ++k) {
      const bool set = random() % 64 < density;
      std::int32_t value = set ? 1 + static_cast<std::int32_t>(random() % most) : 0;
      if (random() % 2 != 0) value = -value;
      unit[k] = static_cast<std::int16_t>(value);
    }
    if (trial % 7 == 0) {  // a single coefficient after a run of 15 or 16 zeros
      std::fill(unit + 1, unit + 64, std::int16_t{0});
      unit[16 + trial % 2] = static_cast<std::int16_t>(trial % 3 - 1 == 0 ? 1 : trial % 3 - 1);
    }
    const std::uint32_t table = 1 + 2 * (trial % 2);
    bool allShort;
    const std::vector<std::uint16_t> expected = ShortAcWords(unit, table, allShort);
    std::uint8_t to[JpegTokenStore::kUnitWordsRoom];
    const std::uint32_t count = JpegTokenStore::AcWordsAvx512(unit, table, to);
    if (!allShort) {
      ASSERT_EQ(count, JpegTokenStore::kNotShortWords) << "trial " << trial;
      continue;
    }
    ASSERT_EQ(count, expected.size()) << "trial " << trial;
    for (std::uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(to[2 * i] | to[2 * i + 1] << 8, expected[i]) << "trial " << trial << " word " << i;
      ASSERT_EQ(JpegTokenStore::AcWordSymbol(to, i), expected[i] >> 5 & 0xFFu);
    }
  }
}
#endif

// Noise at quality 100 costs far more than the store's eighth of the raster, flat rows almost
// nothing: the store keeps every row of a flat picture, the flat rows above a band of noise,
// and no row of a picture that is noise from the top, nor of one whose gentle slope comes
// after a band of noise (its many small coefficients recorded once the store is full). Each
// file must carry the coefficients of the picture, with and without restart markers and in
// every sampling.
TEST(TokenStore, FilesCarryTheirCoefficientsHoweverManyRowsWereKept) {
  struct Case {
    const char* name;
    std::int32_t noiseFromRow;  // rows above are flat
    std::int32_t noiseToRow;    // rows from here on are a gentle slope
  };
  const std::int32_t width = 96, height = 160;
  const Case cases[] = {{"every row kept", height, height},
                        {"noise below", 96, height},
                        {"noise from the top", 0, height},
                        {"slope after noise", 0, 64}};
  const rasqet::test::Sampling samplings[][3] = {
      {{1, 1}, {1, 1}, {1, 1}}, {{2, 2}, {1, 1}, {1, 1}}, {{2, 1}, {1, 1}, {1, 1}}};
  const RasterImage noise = rasqet::test::MakeNoisePicture(width, height, 5);
  for (const Case& c : cases) {
    RasterImage image(width, height, MakePixel(90, 140, 200));
    for (std::int32_t i = c.noiseFromRow * width; i < c.noiseToRow * width; ++i) {
      *image.PixelAt(i) = *noise.PixelAt(i);
    }
    for (std::int32_t i = c.noiseToRow * width; i < width * height; ++i) {
      const auto level = static_cast<std::uint8_t>(40 + i % width + i / width / 2);
      *image.PixelAt(i) = MakePixel(level, static_cast<std::uint8_t>(255 - level), 128);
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

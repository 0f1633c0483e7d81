#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/JPEGsource/jpgforwarddct.h"
#include "Graphics/JPEGsource/jpgquantizationtable.h"
#include "Graphics/JPEGsource/jpgzigzag.h"
#include "Graphics/graphicsexceptions.h"
#include "plaintransform.h"

namespace Quorvante {
namespace {

using DctPath = void (*)(const std::uint8_t*, std::size_t, const ForwardDctTable&, std::int16_t*);

// A quantization table's values beside the transform's form of them, as the encoder keeps them.
struct Table {
  std::uint16_t values[64];
  ForwardDctTable transform;
};

Table Built(const std::uint16_t (&values)[64]) {
  Table table;
  std::copy(values, values + 64, table.values);
  table.transform = BuildForwardDctTable(values);
  return table;
}

Table LuminanceTable(std::uint32_t quality) {
  JpegQuantizationTable quantization;
  quantization.LoadLuminanceValues(quality);
  return Built(quantization.values);
}

Table ChrominanceTable(std::uint32_t quality) {
  JpegQuantizationTable quantization;
  quantization.LoadChrominanceValues(quality);
  return Built(quantization.values);
}

Table UniformTable(std::uint16_t dc, std::uint16_t ac) {
  std::uint16_t values[64];
  for (auto& value : values) value = ac;
  values[0] = dc;
  return Built(values);
}

// The transform's coefficients back in natural order (the encoder keeps them in zigzag order).
void NaturalDct(const SampleBlock& block, const Table& table, std::int16_t* out,
                DctPath path = ForwardDct) {
  std::int16_t zigzag[64];
  path(block, 8, table.transform, zigzag);
  for (int k = 0; k < 64; ++k) out[ZigzagOrder[k]] = zigzag[k];
}

std::vector<std::int16_t> Transform(const std::function<int(int, int)>& sample,
                                    const Table& table) {
  SampleBlock block;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) block[8 * r + c] = static_cast<std::uint8_t>(sample(r, c));
  }
  std::vector<std::int16_t> dataUnit(64, 0x5555);
  NaturalDct(block, table, dataUnit.data());
  return dataUnit;
}

TEST(ForwardDct, ConstantsAreTheFormulaEvaluatedInDoubles) {
  const double pi = std::acos(-1.0);
  EXPECT_EQ(ForwardDctConstants::C4, std::cos(4 * pi / 16));
  EXPECT_EQ(ForwardDctConstants::K2, 0.5 / std::cos(2 * pi / 16));
  EXPECT_EQ(ForwardDctConstants::K6, 0.5 / std::cos(6 * pi / 16));
  EXPECT_NEAR(ForwardDctConstants::C4, 0.7071067811865476, 1e-16);
  EXPECT_NEAR(ForwardDctConstants::K2, 0.5411961001461970, 1e-16);
  EXPECT_NEAR(ForwardDctConstants::K6, 1.3065629648763764, 1e-15);
}

long double ExactScale(int u, int v) {
  const long double pi = std::acos(-1.0L);
  auto a = [pi](int k) { return k == 0 ? 1.0L : std::sqrt(2.0L) * std::cos(k * pi / 16); };
  return 1 / (8 * a(u) * a(v));
}

TEST(ForwardDct, ScaleHoldsTheNearestDoubles) {
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) {
      SCOPED_TRACE(testing::Message() << "u " << u << ", v " << v);
      const double stored = ForwardDctConstants::Scale[8 * v + u];
      const long double exact = ExactScale(u, v);
      const long double error = std::fabs(stored - exact);
      EXPECT_LT(error, std::fabs(std::nextafter(stored, 1.0) - exact));
      EXPECT_LT(error, std::fabs(std::nextafter(stored, 0.0) - exact));
      EXPECT_EQ(stored, ForwardDctConstants::Scale[8 * u + v]);  // symmetric
      // a(4) = 1 exactly, so frequency 4 scales like frequency 0.
      if (u == 4) {
        EXPECT_EQ(stored, ForwardDctConstants::Scale[8 * v]);
      }
      if (u % 4 == 0 && v % 4 == 0) {
        EXPECT_EQ(stored, 0.125);
      }
    }
  }
  EXPECT_NEAR(ForwardDctConstants::Scale[1], 0.0901, 1e-4);
}

TEST(ForwardDctTable, ReciprocalsDivideTheScaleByTheValueInBothLayouts) {
  JpegQuantizationTable quantization;
  quantization.LoadLuminanceValues(75);
  const ForwardDctTable table = BuildForwardDctTable(quantization.values);
  EXPECT_EQ(table.scaledReciprocals[0], 0.125 / 8);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(table.scaledReciprocals[i], ForwardDctConstants::Scale[i] / quantization.values[i]);
    // Column by column: natural index 8 * v + u at 8 * u + v.
    EXPECT_EQ(table.columnwiseReciprocals[i % 8 * 8 + i / 8], table.scaledReciprocals[i]) << i;
  }
}

// A table never loaded (all 0) would send infinities into the transform's conversions.
TEST(ForwardDctTable, ATableWithAZeroValueIsRefused) {
  EXPECT_THROW(BuildForwardDctTable(JpegQuantizationTable().values), AssertionFailure);
  JpegQuantizationTable quantization;
  quantization.LoadLuminanceValues(75);
  quantization.values[63] = 0;
  EXPECT_THROW(BuildForwardDctTable(quantization.values), AssertionFailure);
}

struct FlatCase {
  const char* name;
  int sample;
  std::uint16_t dcQuantization;
  std::int16_t dc;
};

TEST(ForwardDct, FlatBlocksGiveOnlyARoundedDc) {
  const FlatCase cases[] = {
      {"mid grey", 128, 1, 0},     {"white, q 1", 255, 1, 1016}, {"white, q 16", 255, 16, 64},
      {"black, q 16", 0, 16, -64}, {"1, q 16", 1, 16, -64},      {"black, q 1", 0, 1, -1024},
  };
  for (const FlatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out =
        Transform([&](int, int) { return c.sample; }, UniformTable(c.dcQuantization, 1));
    EXPECT_EQ(out[0], c.dc);
    for (int i = 1; i < 64; ++i) EXPECT_EQ(out[i], 0) << i;
  }
}

TEST(ForwardDct, VerticalEdgeGivesOddHorizontalFrequencies) {
  const auto out = Transform([](int, int c) { return c < 4 ? 255 : 0; }, UniformTable(1, 1));
  const std::int16_t row0[8] = {-4, 924, 0, -325, 0, 217, 0, -184};
  for (int u = 0; u < 8; ++u) EXPECT_EQ(out[u], row0[u]) << u;
  for (int i = 8; i < 64; ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST(ForwardDct, HorizontalEdgeGivesTheSameValuesInTheFirstColumn) {
  const auto out = Transform([](int r, int) { return r < 4 ? 255 : 0; }, UniformTable(1, 1));
  const std::int16_t column0[8] = {-4, 924, 0, -325, 0, 217, 0, -184};
  for (int v = 0; v < 8; ++v) EXPECT_EQ(out[8 * v], column0[v]) << v;
}

using NamedDctPath = std::pair<const char*, DctPath>;

// Every version this build and processor can run, and the one the encoder picks.
std::vector<NamedDctPath> RunnableDctPaths() {
  std::vector<NamedDctPath> paths = {{"chosen", ForwardDct}, {"SSE2", forward_dct_paths::Sse2}};
#if QUORVANTE_AVX_PATHS
  // What the processor runs, whatever RASQET_CPU caps the encoder's choice at.
  const CpuPaths machine = ChooseCpuPaths(DetectCpuFeatures(), nullptr);
  if (machine.avx) paths.push_back({"AVX", forward_dct_paths::Avx});
  if (machine.avx512) paths.push_back({"AVX-512", forward_dct_paths::Avx512});
#endif
  return paths;
}

// Each of paths against the step-by-step transform: where the first one differs, if one does.
::testing::AssertionResult PathsGiveThePlainTransform(const std::vector<NamedDctPath>& paths,
                                                      const SampleBlock& block,
                                                      const Table& table) {
  std::int16_t expected[64];
  PlainForwardDct(block, table.transform.scaledReciprocals, expected);
  for (const auto& [name, path] : paths) {
    std::int16_t actual[64];
    NaturalDct(block, table, actual, path);
    for (int i = 0; i < 64; ++i) {
      if (actual[i] != expected[i]) {
        return ::testing::AssertionFailure()
               << name << " index " << i << ": " << actual[i] << " instead of " << expected[i];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ForwardDct, GivesTheBitsOfTheStepByStepTransform) {
  std::mt19937 random(77);
  const Table tables[3] = {LuminanceTable(75), ChrominanceTable(100), LuminanceTable(20)};
  const std::vector<NamedDctPath> paths = RunnableDctPaths();
  for (int n = 0; n < 30000; ++n) {
    SampleBlock block;
    for (int i = 0; i < 64; ++i) {
      const int noise = static_cast<int>(random() % 256);
      block[i] = static_cast<std::uint8_t>(n % 3 == 0   ? noise
                                           : n % 3 == 1 ? (noise & 1) * 255
                                                        : (i * 4 + noise % 5) % 256);
    }
    ASSERT_TRUE(PathsGiveThePlainTransform(paths, block, tables[n % 3])) << "block " << n;
  }
}

// Flat blocks take a shorter way than the transform: at every level, with tables of every
// quality, every version must give the step-by-step transform's bits, and so must the encoder's
// entry point.
TEST(ForwardDct, FlatBlocksAtEveryLevelGiveTheBitsOfTheStepByStepTransform) {
  std::vector<Table> tables;
  for (std::uint32_t quality : {1u, 10u, 50u, 75u, 90u, 100u}) {
    tables.push_back(LuminanceTable(quality));
    tables.push_back(ChrominanceTable(quality));
  }
  tables.push_back(UniformTable(1, 1));
  tables.push_back(UniformTable(255, 3));
  const std::vector<NamedDctPath> paths = RunnableDctPaths();
  for (const Table& table : tables) {
    for (int level = 0; level < 256; ++level) {
      SampleBlock block;
      for (auto& sample : block) sample = static_cast<std::uint8_t>(level);
      ASSERT_TRUE(PathsGiveThePlainTransform(paths, block, table))
          << "level " << level << " quantization " << table.values[0];
    }
  }
}

// Blocks a few samples off a flat level put quotients on rounding ties (the DC term and its
// like, exactly) and within a hair of them, where a transform in floats could round otherwise
// than the one in doubles: every version must still give the step-by-step transform's bits.
TEST(ForwardDct, QuotientsOnAndNearRoundingTiesGiveTheBitsOfTheStepByStepTransform) {
  std::vector<Table> tables;
  for (std::uint16_t value : {4, 6, 8, 16}) tables.push_back(UniformTable(value, value));
  for (std::uint32_t quality : {50u, 75u, 90u}) tables.push_back(LuminanceTable(quality));
#if QUORVANTE_AVX_PATHS
  // The tables this test is for: those with which the floats are tried first.
  for (const Table& table : tables) {
    ASSERT_TRUE(table.transform.floatQuantization.pays) << "quantization " << table.values[1];
  }
#endif
  const std::vector<NamedDctPath> paths = RunnableDctPaths();
  std::mt19937 random(2026);
  for (int n = 0; n < 120000; ++n) {
    SampleBlock block;
    const int level = 8 + static_cast<int>(random() % 240);
    for (auto& sample : block) sample = static_cast<std::uint8_t>(level);
    const int changed = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < changed; ++k) {
      block[random() % 64] = static_cast<std::uint8_t>(level - 8 + static_cast<int>(random() % 17));
    }
    ASSERT_TRUE(PathsGiveThePlainTransform(paths, block, tables[n % tables.size()]))
        << "block " << n;
  }
}

// Blocks where a transform in floats rounds one quotient otherwise than the one in doubles, at
// quality 75: the coefficient at row 3 of column 0, then the one at row 2 of column 2.
TEST(ForwardDct, BlocksWhereFloatsWouldRoundOtherwiseGiveTheBitsOfTheDoubles) {
  const SampleBlock blocks[] = {
      {41, 28, 46, 19, 20, 20, 29, 63, 17, 53, 51, 25, 45, 70, 73, 35, 48, 47, 75, 61, 70, 67,
       41, 32, 19, 72, 61, 48, 23, 41, 56, 68, 36, 65, 65, 51, 57, 17, 31, 25, 49, 38, 73, 41,
       38, 27, 24, 63, 72, 55, 33, 43, 59, 56, 68, 43, 27, 66, 54, 73, 44, 38, 63, 22},
      {151, 192, 178, 173, 158, 168, 196, 169, 163, 177, 142, 156, 161, 186, 178, 171,
       174, 190, 141, 147, 168, 162, 188, 184, 158, 166, 179, 173, 169, 147, 189, 191,
       170, 173, 152, 182, 181, 143, 161, 200, 160, 154, 161, 200, 166, 198, 166, 154,
       170, 178, 153, 155, 168, 198, 153, 175, 164, 140, 186, 161, 164, 154, 164, 171},
  };
  const Table table = LuminanceTable(75);
  for (const SampleBlock& block : blocks) {
    EXPECT_TRUE(PathsGiveThePlainTransform(RunnableDctPaths(), block, table));
  }
}

// A block with one sample apart from the rest is not flat, wherever that sample is.
TEST(ForwardDct, ABlockWithOneSampleApartIsTransformedWhole) {
  const Table table = UniformTable(1, 1);
  for (int i = 0; i < 64; ++i) {
    SampleBlock block;
    for (auto& sample : block) sample = 200;
    block[i] = 199;
    std::int16_t expected[64];
    PlainForwardDct(block, table.transform.scaledReciprocals, expected);
    std::int16_t actual[64];
    NaturalDct(block, table, actual);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(actual[k], expected[k]) << "sample " << i;
  }
}

// A row of blocks side by side, flat ones among them, comes out as each block's own transform
// from every version's row loop and from the encoder's row entry point.
TEST(ForwardDct, ARowOfBlocksGivesEachBlocksTransform) {
  using RowPath = void (*)(const std::uint8_t*, std::size_t, std::uint32_t, const ForwardDctTable&,
                           std::int16_t*);
  std::vector<std::pair<const char*, RowPath>> rowPaths = {{"chosen", ForwardDctRow},
                                                           {"SSE2", forward_dct_paths::Sse2Row}};
#if QUORVANTE_AVX_PATHS
  const CpuPaths machine = ChooseCpuPaths(DetectCpuFeatures(), nullptr);
  if (machine.avx) rowPaths.push_back({"AVX", forward_dct_paths::AvxRow});
  if (machine.avx512) rowPaths.push_back({"AVX-512", forward_dct_paths::Avx512Row});
#endif
  const ForwardDctTable table = LuminanceTable(75).transform;
  constexpr std::uint32_t kBlocks = 13;
  constexpr std::size_t kStride = 8 * kBlocks + 5;  // rows wider than the blocks
  std::mt19937 random(21);
  std::vector<std::uint8_t> plane(8 * kStride);
  for (std::uint32_t j = 0; j < kBlocks; ++j) {
    const auto level = static_cast<std::uint8_t>(random() % 256);
    for (std::size_t r = 0; r < 8; ++r) {
      for (std::size_t c = 0; c < 8; ++c) {
        // Every third block flat, every fifth flat but for one sample far from the rest (in
        // the last row or column), the rest noise.
        std::uint8_t& sample = plane[r * kStride + 8 * j + c];
        sample = j % 3 == 0 ? level : static_cast<std::uint8_t>(random() % 256);
        const bool apart = j % 2 == 0 ? r == 7 && c == j % 8 : r == j % 8 && c == 7;
        if (j % 5 == 0) sample = apart ? level ^ 0x80 : level;
      }
    }
  }
  for (const auto& [name, rowPath] : rowPaths) {
    std::vector<std::int16_t> units(64 * kBlocks, 0x5555);
    rowPath(plane.data(), kStride, kBlocks, table, units.data());
    for (std::uint32_t j = 0; j < kBlocks; ++j) {
      SampleBlock block;
      for (int i = 0; i < 64; ++i) block[i] = plane[(i / 8) * kStride + 8 * j + i % 8];
      std::int16_t expected[64];
      PlainForwardDct(block, table.scaledReciprocals, expected);
      for (int k = 0; k < 64; ++k) {
        ASSERT_EQ(units[64 * j + k], expected[ZigzagOrder[k]]) << name << " block " << j;
      }
    }
  }
}

// The DC coefficient alone, for passes that read nothing else, is the transform's own.
TEST(ForwardDct, DcAloneGivesTheBitsOfTheTransform) {
  std::mt19937 random(4);
  const Table tables[3] = {LuminanceTable(75), ChrominanceTable(100), LuminanceTable(3)};
  for (int n = 0; n < 20000; ++n) {
    SampleBlock block;
    const int base = static_cast<int>(random() % 256);
    for (auto& sample : block) {
      // Flat blocks near every level, where the quotient often ends in a half, and noise.
      sample = static_cast<std::uint8_t>(n % 2 == 0 ? base : random() % 256);
    }
    block[n % 64] = static_cast<std::uint8_t>(random() % 256);
    const ForwardDctTable& table = tables[n % 3].transform;
    std::int16_t unit[64];
    ForwardDct(block, 8, table, unit);
    ASSERT_EQ(ForwardDctDc(block, 8, table), unit[0]) << "block " << n;
  }
}

// The quantized DCT by its definition (ITU-T T.81, A.3.3), in long double: the exact quotient.
long double ReferenceQuotient(const SampleBlock& block, int u, int v, std::uint16_t q) {
  const long double pi = std::acos(-1.0L);
  long double sum = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      sum += (block[8 * y + x] - 128.0L) * std::cos((2 * x + 1) * u * pi / 16) *
             std::cos((2 * y + 1) * v * pi / 16);
    }
  }
  const long double cu = u == 0 ? 1 / std::sqrt(2.0L) : 1;
  const long double cv = v == 0 ? 1 / std::sqrt(2.0L) : 1;
  return 0.25L * cu * cv * sum / q;
}

TEST(ForwardDct, AgreesWithTheDefinitionOverManyBlocks) {
  std::mt19937 random(20261211);
  const Table quality75 = LuminanceTable(75);
  const Table quality100 = LuminanceTable(100);
  const Table quality10 = ChrominanceTable(10);

  // Noise, extremes and smooth ramps: every frequency and the largest magnitudes.
  std::vector<std::function<int(int, int)>> kinds = {
      [&](int, int) { return static_cast<int>(random() % 256); },
      [&](int, int) { return random() % 2 ? 255 : 0; },
      [&](int r, int c) { return (r * 17 + c * 13 + static_cast<int>(random() % 8)) % 256; },
  };
  int checked = 0;
  int ties = 0;
  for (int n = 0; n < 3000; ++n) {
    SampleBlock block;
    auto& kind = kinds[static_cast<std::size_t>(n) % kinds.size()];
    for (int i = 0; i < 64; ++i) block[i] = static_cast<std::uint8_t>(kind(i / 8, i % 8));
    const Table& table = n % 3 == 0 ? quality75 : n % 3 == 1 ? quality100 : quality10;
    std::int16_t out[64];
    NaturalDct(block, table, out);
    for (int i = 0; i < 64; ++i) {
      const long double quotient = ReferenceQuotient(block, i % 8, i / 8, table.values[i]);
      const long double magnitude = std::fabs(quotient);
      long double roundedMagnitude = std::floor(magnitude + 0.5L);
      if (std::fabs(magnitude - std::floor(magnitude) - 0.5L) < 1e-9L) {
        // With both frequencies 0 or 4 the factorised transform is exact: its output is a whole
        // number and its scale exactly 1/8, so a quotient of k + 1/2 is an exact tie and goes
        // away from zero. Elsewhere a quotient this close to a boundary may go either way.
        if (i % 4 != 0 || i / 8 % 4 != 0) continue;
        roundedMagnitude = std::floor(magnitude) + 1;
        ++ties;
      }
      const long double rounded = quotient >= 0 ? roundedMagnitude : -roundedMagnitude;
      ASSERT_EQ(out[i], static_cast<int>(rounded)) << "block " << n << " index " << i;
      ++checked;
    }
  }
  EXPECT_GT(checked, 3000 * 60);
  EXPECT_GT(ties, 100);
}

}  // namespace
}  // namespace Quorvante

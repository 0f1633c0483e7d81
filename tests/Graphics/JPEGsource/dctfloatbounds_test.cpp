#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Graphics/JPEGsource/jpgdctfloatbounds.h"
#include "Graphics/JPEGsource/jpgforwarddct.h"
#include "Graphics/JPEGsource/jpgquantizationtable.h"
#include "plaintransform.h"

namespace Quorvante {
namespace {

// A quantization table with the transform's form of it, as the encoder keeps them.
struct Table {
  JpegQuantizationTable quantization;
  ForwardDctTable transform;
};

std::vector<Table> TablesFloatsServe() {
  std::vector<Table> tables;
  for (std::uint32_t quality : {25u, 50u, 75u, 90u}) {
    tables.emplace_back().quantization.LoadLuminanceValues(quality);
    tables.emplace_back().quantization.LoadChrominanceValues(quality);
  }
  for (Table& table : tables) table.transform = BuildForwardDctTable(table.quantization.values);
  return tables;
}

// Blocks that drive outputs as high as they go (each sample at 0 or 255 by the sign of one
// basis function, and the opposite), then random ones: noise over the whole range, and small
// steps around a level, whose quotients crowd near integers.
std::vector<std::vector<std::uint8_t>> TestBlocks() {
  std::vector<std::vector<std::uint8_t>> blocks;
  const double pi = std::acos(-1.0);
  for (int basis = 0; basis < 64; ++basis) {
    const int u = basis % 8, v = basis / 8;
    for (int sign : {1, -1}) {
      std::vector<std::uint8_t> block(64);
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          const double value =
              std::cos((2 * c + 1) * u * pi / 16) * std::cos((2 * r + 1) * v * pi / 16);
          block[8 * r + c] = sign * value >= 0 ? 255 : 0;
        }
      }
      blocks.push_back(block);
    }
  }
  std::mt19937 random(18);
  for (int n = 0; n < 40000; ++n) {
    std::vector<std::uint8_t> block(64);
    const int level = static_cast<int>(random() % 256);
    for (auto& sample : block) {
      const int value = n % 2 == 0 ? static_cast<int>(random() % 256)
                                   : level + static_cast<int>(random() % 9) - 4;
      sample = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
    blocks.push_back(block);
  }
  return blocks;
}

// The bounds are what lets a float result stand for the double one: over blocks of every kind,
// a float quotient never lies farther from the double one than its limit leaves room for, and
// the exact outputs are the same integer in both.
TEST(DctFloatBounds, FloatQuotientsStayWithinTheirBoundOfTheDoubleOnes) {
  const std::vector<Table> tables = TablesFloatsServe();
  for (const std::vector<std::uint8_t>& samples : TestBlocks()) {
    SampleBlock block;
    std::copy(samples.begin(), samples.end(), block);
    float floats[64];
    double doubles[64];
    PlainTransformOutputs(block, floats);
    PlainTransformOutputs(block, doubles);
    for (int i : kExactOutputs) ASSERT_EQ(static_cast<double>(floats[i]), doubles[i]) << i;
    for (const Table& table : tables) {
      const FloatQuantization& quantization = table.transform.floatQuantization;
      for (int i = 0; i < 64; ++i) {
        if (std::count(std::begin(kExactOutputs), std::end(kExactOutputs), i) != 0) continue;
        const int column = i % 8 * 8 + i / 8;
        const float floatQuotient = floats[i] * quantization.reciprocals[column];
        const double doubleQuotient = doubles[i] * table.transform.scaledReciprocals[i];
        const double room = 0.5 - static_cast<double>(quantization.limits[column]);
        ASSERT_LE(std::fabs(static_cast<double>(floatQuotient) - doubleQuotient), room)
            << "index " << i << " quantization " << table.quantization.values[i];
      }
    }
  }
}

// Floats are tried first where few blocks go back to doubles, and not with the finest tables,
// whose large quotients floats cannot round surely.
TEST(DctFloatBounds, FloatsAreTriedWhereFewBlocksFallBack) {
  for (const Table& table : TablesFloatsServe()) {
    EXPECT_TRUE(table.transform.floatQuantization.pays)
        << "quantization " << table.quantization.values[0];
  }
  JpegQuantizationTable finest;
  finest.LoadLuminanceValues(100);
  EXPECT_FALSE(BuildForwardDctTable(finest.values).floatQuantization.pays);
  EXPECT_FALSE(ForwardDctTable().floatQuantization.pays);  // not built: doubles
}

}  // namespace
}  // namespace Quorvante

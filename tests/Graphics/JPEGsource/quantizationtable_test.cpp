/*
 * Tests that each quality from 1 to 100 loads the stored luminance and chrominance sets given for
 * its range; each set is identified by the sum of its 64 values. A quality outside 1..100 must
 * throw AssertionFailure and leave the table as it was. Some sets are checked against the
 * standard's example tables or their halves, and a few are checked for the values that set them
 * apart. WriteValues must put out 64 bytes in zigzag order, keeping the low 8 bits of each value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Graphics/JPEGsource/jpgquantizationtable.h"
#include "Graphics/JPEGsource/jpgzigzag.h"
#include "Graphics/graphicsexceptions.h"
#include "Graphics/memoryoutputstream.h"

namespace Quorvante {
namespace {

// ITU-T T.81, Tables K.1 and K.2, natural order.
const std::uint16_t kTableK1[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};  //
const std::uint16_t kTableK2[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Sum of the 64 values of each stored set: tells the sets apart.
const int kLuminanceSums[12] = {16320, 8674, 4923, 9672, 3688, 6498,
                                1827,  1676, 1400, 1008, 558,  64};
// Indexed by set number; set 0 sums to 64 * 255 = 16320 and the last set to 64 * 1 = 64, matching
// the uniform tables checked below.
const int kChrominanceSums[5] = {16320, 3714, 5505, 2725, 64};

int Sum(const JpegQuantizationTable& table) {
  int sum = 0;
  for (std::uint16_t value : table.values) sum += value;
  return sum;
}

// An inclusive range of qualities and the set index each table type must load for it.
struct QualityRange {
  std::uint32_t first, last, luminanceSet, chrominanceSet;
};

// The ranges follow one another from 1 to 100 with no gaps; the chrominance set changes at 2, 33,
// 66 and 100, where the luminance boundaries lie elsewhere.
const QualityRange kQualityRanges[] = {
    {1, 1, 0, 0},   {2, 9, 1, 1},   {10, 19, 2, 1},  {20, 29, 3, 1},    {30, 32, 4, 1},
    {33, 39, 4, 2}, {40, 49, 5, 2}, {50, 59, 6, 2},  {60, 65, 7, 2},    {66, 69, 7, 3},
    {70, 79, 8, 3}, {80, 89, 9, 3}, {90, 99, 10, 3}, {100, 100, 11, 4},
};

TEST(QuantizationTable, EveryQualitySelectsTheSetsOfItsRange) {
  for (const QualityRange& range : kQualityRanges) {
    for (std::uint32_t q = range.first; q <= range.last; ++q) {
      SCOPED_TRACE(q);
      // The second argument is 12 for luminance and 5 for chrominance, the sizes of the two sum
      // arrays.
      EXPECT_EQ(JpegQuantizationTable::SelectSet(q, 12), range.luminanceSet);
      EXPECT_EQ(JpegQuantizationTable::SelectSet(q, 5), range.chrominanceSet);
      JpegQuantizationTable luminance, chrominance;
      luminance.LoadLuminanceValues(q);
      chrominance.LoadChrominanceValues(q);
      EXPECT_EQ(Sum(luminance), kLuminanceSums[range.luminanceSet]);
      EXPECT_EQ(Sum(chrominance), kChrominanceSums[range.chrominanceSet]);
      for (int i = 0; i < 64; ++i) {
        EXPECT_GE(luminance.values[i], 1);
        EXPECT_LE(luminance.values[i], 255);
        EXPECT_GE(chrominance.values[i], 1);
        EXPECT_LE(chrominance.values[i], 255);
      }
    }
  }
}

TEST(QuantizationTable, QualityOutsideOneToHundredIsRejectedAndChangesNothing) {
  JpegQuantizationTable table;
  table.LoadLuminanceValues(75);
  EXPECT_THROW(table.LoadLuminanceValues(0), AssertionFailure);
  EXPECT_THROW(table.LoadChrominanceValues(101), AssertionFailure);
  // Quality 75 falls in 70..79, which is set 8, so an unchanged sum shows the failed loads wrote
  // nothing.
  EXPECT_EQ(Sum(table), kLuminanceSums[8]);
}

TEST(QuantizationTable, ANewTableHoldsZeros) {
  JpegQuantizationTable table;
  EXPECT_EQ(Sum(table), 0);
  EXPECT_FALSE(table.used);
}

TEST(QuantizationTable, StandardSetsAreTheExampleTablesOfTheStandard) {
  JpegQuantizationTable luminance, chrominance, halved;
  // Quality 31 lies in 30..32, so the luminance table is set 4.
  luminance.LoadLuminanceValues(31);      // luminance set 4
  chrominance.LoadChrominanceValues(50);  // chrominance set 2
  halved.LoadChrominanceValues(75);       // chrominance set 3
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(luminance.values[i], kTableK1[i]) << i;
    EXPECT_EQ(chrominance.values[i], kTableK2[i]) << i;
    EXPECT_EQ(halved.values[i], kTableK2[i] / 2) << i;
  }
}

TEST(QuantizationTable, OwnSetsHoldTheirDistinguishingValues) {
  JpegQuantizationTable quality50, quality2, quality75, chroma75;
  quality50.LoadLuminanceValues(50);  // set 6: K.1 halved but for two values
  for (int i = 0; i < 64; ++i) {
    // Index 13 is row 1, column 5, and index 21 is row 2, column 5; halving K.1 would give 58 / 2
    // = 29 and 57 / 2 = 28 there, but set 6 holds 28 and 26.
    const int expected = i == 8 + 5 ? 28 : i == 16 + 5 ? 26 : kTableK1[i] / 2;
    EXPECT_EQ(quality50.values[i], expected) << i;
  }
  quality2.LoadChrominanceValues(2);  // chrominance set 1: symmetric but for one pair
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < v; ++u) {
      if (v == 7 && u == 6) continue;
      // Compares each value with its transpose across the diagonal; the pair at (7,6) and (6,7) is
      // skipped and checked below.
      EXPECT_EQ(quality2.values[8 * v + u], quality2.values[8 * u + v]) << v << "," << u;
    }
  }
  EXPECT_EQ(quality2.values[8 * 7 + 6], 88);
  EXPECT_EQ(quality2.values[8 * 6 + 7], 99);
  quality75.LoadLuminanceValues(75);
  chroma75.LoadChrominanceValues(75);
  // In both sets for quality 75, the first value is 8: K.1 starts with 16 and K.2 with 17, and 17
  // / 2 is also 8.
  EXPECT_EQ(quality75.values[0], 8);
  EXPECT_EQ(chroma75.values[0], 8);
  EXPECT_EQ(quality75.values[63], 91);
}

TEST(QuantizationTable, ExtremeQualitiesAreUniform) {
  struct Case {
    std::uint32_t quality;
    std::uint16_t value;
  };
  // Quality 1 loads set 0 of each type, and quality 100 loads the last set.
  for (const Case& c : {Case{1, 255}, Case{100, 1}}) {
    JpegQuantizationTable luminance, chrominance;
    luminance.LoadLuminanceValues(c.quality);
    chrominance.LoadChrominanceValues(c.quality);
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(luminance.values[i], c.value);
      EXPECT_EQ(chrominance.values[i], c.value);
    }
  }
}

TEST(QuantizationTable, WritesTheValuesInZigzagOrderAsBytes) {
  JpegQuantizationTable table;
  for (int i = 0; i < 64; ++i) table.values[i] = static_cast<std::uint16_t>(i + 1);
  // 0x1FF keeps only its low byte, so it is written as 0xFF.
  table.values[63] = 0x1FF;  // only the low 8 bits go into the file
  MemoryOutputStream stream(16);
  table.WriteValues(stream);
  const std::vector<std::uint8_t> bytes = stream.Bytes();
  ASSERT_EQ(bytes.size(), 64u);
  // Each value is its natural index plus 1, so each byte names the position read: 0, 1, 8, 16, 9,
  // 2 and so on in zigzag order.
  const int expectedStart[] = {1, 2, 9, 17, 10, 3, 4, 11, 18, 25};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(bytes[k], expectedStart[k]);
  EXPECT_EQ(bytes[63], 0xFF);
  // Stops before 63 because that value was overwritten above.
  for (int k = 0; k < 63; ++k) EXPECT_EQ(bytes[k], ZigzagOrder[k] + 1);
}

// 1 / (8 * a(u) * a(v)) in long double, 11 bits finer than double.
}  // namespace
}  // namespace Quorvante

// The symbols that single data units turn into: sequential blocks, progressive DC passes,
// end-of-band runs and the correction bits of AC refinement.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Graphics/JPEGsource/jpegprogressiveblocks.h"
#include "Graphics/JPEGsource/jpegsequentialblocks.h"
#include "Graphics/JPEGsource/jpgencodercomponent.h"
#include "Graphics/memoryoutputstream.h"

namespace rasqet::test {
namespace {

using Quorvante::AcBand;
using Quorvante::AcFirstBlockCoder;
using Quorvante::AcRefineBlockCoder;
using Quorvante::JpegEncoderComponent;
using Quorvante::ScanComponent;

// A symbol as a handler receives it: symbol (-1 for raw bits; DC sizes as symbols), the
// appended bits cut to their count, and the count.
struct Symbol {
  int symbol;
  int bits;
  int count;
  bool operator==(const Symbol& o) const {
    return std::tie(symbol, bits, count) == std::tie(o.symbol, o.bits, o.count);
  }
};
std::ostream& operator<<(std::ostream& out, const Symbol& s) {
  return out << "{" << s.symbol << ", " << s.bits << ", " << s.count << "}";
}

struct Recorder {
  std::vector<Symbol> symbols;
  static int Cut(std::int32_t bits, std::uint32_t count) {
    return count == 0 ? 0
                      : static_cast<int>(static_cast<std::uint32_t>(bits) & ((1u << count) - 1));
  }
  void Dc(ScanComponent&, std::uint32_t size, std::int32_t bits) {
    symbols.push_back({static_cast<int>(size), Cut(bits, size), static_cast<int>(size)});
  }
  void Ac(ScanComponent&, std::int32_t symbol, std::int32_t bits, std::uint32_t count) {
    symbols.push_back({symbol, Cut(bits, count), static_cast<int>(count)});
  }
  bool AcUnit(ScanComponent&, const std::int16_t*) { return false; }
};

// A component with one row of data units; coefficients are given by zigzag index.
struct Units {
  JpegEncoderComponent component;
  ScanComponent scan;
  explicit Units(std::uint32_t count) {
    component.AllocateDataUnits(1, count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::fill(component.DataUnit(0, i), component.DataUnit(0, i) + 64, std::int16_t{0});
    }
    component.SetScanSize(1, count);
    scan.component = &component;
    scan.identifier = 1;
  }
  void Set(std::uint32_t unit, std::uint32_t k, std::int16_t value) {
    component.DataUnit(0, unit)[k] = value;
  }
};

const Symbol kEob{0x00, 0, 0};
const Symbol kZrl{0xF0, 0, 0};

struct SequentialCase {
  const char* name;
  std::vector<std::pair<std::uint32_t, std::int16_t>> coefficients;  // zigzag index, value
  std::vector<Symbol> acSymbols;
};

void PrintTo(const SequentialCase& c, std::ostream* out) {
  *out << c.name;
}

class SequentialBlockTest : public ::testing::TestWithParam<SequentialCase> {};

TEST_P(SequentialBlockTest, RunsAndSizes) {
  const SequentialCase& c = GetParam();
  Units units(1);
  for (const auto& [k, value] : c.coefficients) units.Set(0, k, value);
  Recorder recorder;
  Quorvante::SequentialBlockCoder{}.Code(units.scan, 0, 0, recorder);
  ASSERT_FALSE(recorder.symbols.empty());
  const std::vector<Symbol> ac(recorder.symbols.begin() + 1, recorder.symbols.end());
  EXPECT_EQ(ac, c.acSymbols);
}

std::string SequentialName(const ::testing::TestParamInfo<SequentialCase>& param) {
  return param.param.name;
}
INSTANTIATE_TEST_SUITE_P(
    Blocks, SequentialBlockTest,
    ::testing::Values(
        SequentialCase{"AllZero", {}, {kEob}},
        SequentialCase{"FifteenZerosThenFive", {{16, 5}}, {{0xF3, 0b101, 3}, kEob}},
        SequentialCase{"SixteenZerosThenFive", {{17, 5}}, {kZrl, {0x03, 0b101, 3}, kEob}},
        SequentialCase{"ThirtyTwoZerosThenMinusOne", {{33, -1}}, {kZrl, kZrl, {0x01, 0, 1}, kEob}},
        SequentialCase{"LastCoefficientOnly", {{63, 2}}, {kZrl, kZrl, kZrl, {0xE2, 0b10, 2}}},
        SequentialCase{"LastNonZeroAtForty",
                       {{1, -7}, {40, 1}},
                       {{0x03, 0b000, 3}, kZrl, kZrl, {0x61, 1, 1}, kEob}},
        SequentialCase{
            "LargestMagnitude", {{1, 1023}, {2, -1023}}, {{0x0A, 1023, 10}, {0x0A, 0, 10}, kEob}}),
    SequentialName);

TEST(SequentialBlock, DcDifferencesFromThePredecessor) {
  Units units(6);
  const std::int16_t dc[] = {1, 0, 3, 0, -4, -4};
  for (std::uint32_t i = 0; i < 6; ++i) units.Set(i, 0, dc[i]);
  Recorder recorder;
  Quorvante::SequentialBlockCoder coder;
  for (std::uint32_t i = 0; i < 6; ++i) coder.Code(units.scan, 0, i, recorder);
  std::vector<Symbol> dcSymbols;
  for (std::size_t i = 0; i < recorder.symbols.size(); i += 2) {
    dcSymbols.push_back(recorder.symbols[i]);
    EXPECT_EQ(recorder.symbols[i + 1], kEob);
  }
  EXPECT_EQ(dcSymbols,
            (std::vector<Symbol>{
                {1, 1, 1}, {1, 0, 1}, {2, 0b11, 2}, {2, 0b00, 2}, {3, 0b011, 3}, {0, 0, 0}}));
}

TEST(DcPasses, FirstPassShiftsArithmeticallyAndRefinementSendsTheNextBit) {
  Units units(2);
  units.Set(0, 0, -3);
  units.Set(1, 0, 3);
  Recorder recorder;
  Quorvante::DcFirstBlockCoder first{1};
  first.Code(units.scan, 0, 0, recorder);  // -3 >> 1 = -2
  first.Code(units.scan, 0, 1, recorder);  // 3 >> 1 = 1, difference 3
  EXPECT_EQ(recorder.symbols, (std::vector<Symbol>{{2, 0b01, 2}, {2, 0b11, 2}}));

  Recorder refinement;
  Quorvante::DcRefineBlockCoder{0}.Code(units.scan, 0, 0, refinement);
  Quorvante::DcRefineBlockCoder{0}.Code(units.scan, 0, 1, refinement);
  Quorvante::DcRefineBlockCoder{1}.Code(units.scan, 0, 0, refinement);  // -3 >> 1 = -2
  EXPECT_EQ(refinement.symbols,
            (std::vector<Symbol>{{-1, 1, 1}, {-1, 1, 1}, {-1, 0, 1}}));  // raw bits 1, 1, 0
}

TEST(AcFirstPass, PointTransformTruncatesTowardZero) {
  Units units(1);
  units.Set(0, 1, 3);
  units.Set(0, 2, -3);
  units.Set(0, 3, 1);
  AcFirstBlockCoder coder(AcBand{1, 3, 1});
  Recorder recorder;
  coder.Code(units.scan, 0, 0, recorder);
  EXPECT_EQ(recorder.symbols, (std::vector<Symbol>{{0x01, 1, 1}, {0x01, 0, 1}}));
  EXPECT_EQ(coder.EobRun(), 1u);  // the band ended in a zero
}

TEST(AcFirstPass, BandEndingOnACoefficientAddsNoRun) {
  Units units(1);
  units.Set(0, 5, 2);
  AcFirstBlockCoder coder(AcBand{1, 5, 0});
  Recorder recorder;
  coder.Code(units.scan, 0, 0, recorder);
  EXPECT_EQ(recorder.symbols, (std::vector<Symbol>{{0x42, 0b10, 2}}));
  EXPECT_EQ(coder.EobRun(), 0u);
}

TEST(AcFirstPass, RunClosesBeforeTheNextCoefficient) {
  Units units(6);
  units.Set(5, 20, -2);
  AcFirstBlockCoder coder(AcBand{1, 63, 0});
  Recorder recorder;
  for (std::uint32_t i = 0; i < 6; ++i) {
    coder.Code(units.scan, 0, i, recorder);
  }
  EXPECT_EQ(recorder.symbols, (std::vector<Symbol>{{0x20, 0b01, 2}, kZrl, {0x32, 0b01, 2}}));
  Recorder closing;
  coder.CloseRun(units.scan, closing);
  EXPECT_EQ(closing.symbols, (std::vector<Symbol>{kEob}));  // a run of one: 0x00, no bits
}

TEST(AcFirstPass, LongestRunClosesAtOnce) {
  Units units(32768);
  AcFirstBlockCoder coder(AcBand{1, 63, 0});
  Recorder recorder;
  for (std::uint32_t i = 0; i < 32768; ++i) {
    coder.Code(units.scan, 0, i, recorder);
    if (i == 32765) {
      EXPECT_TRUE(recorder.symbols.empty());
    }
  }
  EXPECT_EQ(recorder.symbols, (std::vector<Symbol>{{0xE0, 0x3FFF, 14}}));
  EXPECT_EQ(coder.EobRun(), 1u);
}

TEST(AcRefinePass, NewCoefficientThenOwedCorrectionBits) {
  Units units(1);
  units.Set(0, 2, 3);  // already significant
  units.Set(0, 4, 1);  // newly significant
  AcRefineBlockCoder coder(AcBand{1, 5, 0});
  Recorder recorder;
  coder.Code(units.scan, 0, 0, recorder);
  EXPECT_EQ(recorder.symbols, (std::vector<Symbol>{{0x21, 1, 1}, {-1, 1, 1}}));
  EXPECT_EQ(coder.EobRun(), 1u);  // the zero at index 5 opens a run
  Recorder closing;
  coder.CloseRun(units.scan, closing);
  EXPECT_EQ(closing.symbols, (std::vector<Symbol>{kEob}));  // nothing owed after index 5
}

TEST(AcRefinePass, CorrectionBitsWaitForTheRunToClose) {
  Units units(3);
  units.Set(0, 1, 2);
  units.Set(0, 3, -3);
  units.Set(1, 2, 5);
  units.Set(2, 7, -1);  // newly significant: closes the run of units 0 and 1
  AcRefineBlockCoder coder(AcBand{1, 63, 0});
  Recorder recorder;
  coder.Code(units.scan, 0, 0, recorder);
  coder.Code(units.scan, 0, 1, recorder);
  EXPECT_TRUE(recorder.symbols.empty());
  coder.Code(units.scan, 0, 2, recorder);
  EXPECT_EQ(
      recorder.symbols,
      (std::vector<Symbol>{{0x10, 0b0, 1}, {-1, 0, 1}, {-1, 1, 1}, {-1, 1, 1}, {0x61, 0, 1}}));
}

TEST(AcRefinePass, ZeroRunSymbolCarriesTheBitsItPasses) {
  Units units(1);
  units.Set(0, 11, 2);  // significant among the first sixteen zeros
  units.Set(0, 18, 3);  // significant after them
  units.Set(0, 20, 1);  // newly significant
  AcRefineBlockCoder coder(AcBand{1, 63, 0});
  Recorder recorder;
  coder.Code(units.scan, 0, 0, recorder);
  EXPECT_EQ(recorder.symbols, (std::vector<Symbol>{kZrl, {-1, 0, 1}, {0x11, 1, 1}, {-1, 1, 1}}));
  EXPECT_EQ(coder.EobRun(), 1u);
}

TEST(AcRefinePass, OwedBitsOfARunStartWhereTheFirstUnitLeftOff) {
  Units units(2);
  units.Set(0, 2, 1);   // newly significant, then index 3 is owed
  units.Set(0, 3, -2);  // its bit belongs to the run
  units.Set(1, 1, 7);
  AcRefineBlockCoder coder(AcBand{1, 3, 0});
  Recorder recorder;
  coder.Code(units.scan, 0, 0, recorder);
  coder.Code(units.scan, 0, 1, recorder);
  coder.CloseRun(units.scan, recorder);
  EXPECT_EQ(recorder.symbols,
            (std::vector<Symbol>{{0x11, 1, 1}, {0x10, 0, 1}, {-1, 0, 1}, {-1, 1, 1}}));
}

TEST(AcRefinePass, PointTransformOfRefinedValues) {
  Units units(1);
  units.Set(0, 1, -6);  // -3 at Al 1: already significant, correction bit 1
  units.Set(0, 2, 3);   // 1 at Al 1: newly significant
  AcRefineBlockCoder coder(AcBand{1, 2, 1});
  Recorder recorder;
  coder.Code(units.scan, 0, 0, recorder);
  EXPECT_EQ(recorder.symbols, (std::vector<Symbol>{{0x01, 1, 1}, {-1, 1, 1}}));
  EXPECT_EQ(coder.EobRun(), 0u);
}

}  // namespace
}  // namespace rasqet::test

namespace rasqet::test {
namespace {

// The accumulating writer leaves the stream exactly as one OutputBits call per piece would,
// stuffing after 0xFF and the points where a small buffer is flushed included, whether it
// gives the stream back between pieces or not.
TEST(BitWriter, WritesTheSameBitsAsSingleCalls) {
  for (const std::int32_t bufferSize : {2, 9, 64, 4096}) {
    Quorvante::MemoryOutputStream direct(bufferSize), accumulated(bufferSize);
    direct.EnterBitMode(8);
    accumulated.EnterBitMode(8);
    Quorvante::JpegOutputStream::BitWriter writer(accumulated);
    std::uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
      state = state * 1103515245u + 12345u;
      const std::uint32_t count = 1 + (state >> 8) % 16;
      // Mostly ones at first, so that many completed bytes are 0xFF; then mostly mixed
      // words, which take the fast path.
      const std::uint32_t ones = (i < 10000 && (state & 3) != 0) ? 0xFFFFu : 0u;
      const std::uint32_t value = ((state >> 12) | ones) & ((1u << count) - 1);
      direct.OutputBits(static_cast<std::int32_t>(value), count);
      writer.Put(value, count);
      if (state % 7 == 0) {
        writer.Store();
        ASSERT_EQ(accumulated.Bytes(), direct.Bytes()) << bufferSize << " piece " << i;
        ASSERT_EQ(accumulated.BitPosition(), direct.BitPosition());
        ASSERT_EQ(accumulated.PendingByte(), direct.PendingByte());
        ASSERT_EQ(accumulated.FlushCount(), direct.FlushCount());
        writer.Load();
      }
    }
    writer.Store();
    direct.ExitBitMode();
    accumulated.ExitBitMode();
    EXPECT_EQ(accumulated.Bytes(), direct.Bytes()) << bufferSize;
    EXPECT_EQ(accumulated.FlushCount(), direct.FlushCount()) << bufferSize;
    EXPECT_GT(direct.Bytes().size(), 20000u);
  }
}

// Pieces of up to 32 bits: a code and its appended bits in one call.
TEST(BitWriter, LongPiecesSplitAcrossWords) {
  Quorvante::MemoryOutputStream direct, accumulated;
  direct.EnterBitMode(8);
  accumulated.EnterBitMode(8);
  Quorvante::JpegOutputStream::BitWriter writer(accumulated);
  std::uint32_t state = 99;
  for (int i = 0; i < 3000; ++i) {
    state = state * 1103515245u + 12345u;
    const std::uint32_t count = 17 + state % 16;
    const std::uint32_t value = (state ^ (state << 7)) & ((count == 32 ? 0u : 1u << count) - 1);
    direct.OutputBits(static_cast<std::int32_t>(value >> 16), count - 16);
    direct.OutputBits(static_cast<std::int32_t>(value & 0xFFFF), 16);
    writer.Put(value, count);
  }
  writer.Store();
  direct.ExitBitMode();
  accumulated.ExitBitMode();
  EXPECT_EQ(accumulated.Bytes(), direct.Bytes());
}

// The output half writes a symbol as its code followed by its appended bits, whichever way it
// looks the code up; a symbol the statistics half never counted has no code and stops the
// write instead of coding something else.
TEST(WritingHandlers, CodeThenAppendedBitsAndNoCodeForAnUncountedSymbol) {
  Quorvante::JpegHuffmanTable table;
  for (std::uint32_t symbol : {0x00u, 0x13u, 0x13u, 0x13u, 0x02u, 0xF0u}) table.CountSymbol(symbol);
  table.Build();
  const auto bitsOf = [](std::uint32_t value, std::uint32_t count) {
    std::string text;
    for (std::uint32_t bit = count; bit-- > 0;) text += (value >> bit) & 1 ? '1' : '0';
    return text;
  };
  const auto codeOf = [&](std::uint32_t symbol) {
    std::uint16_t code;
    std::uint8_t length;
    table.Lookup(static_cast<std::uint8_t>(symbol), code, length);
    return bitsOf(code, length);
  };
  Quorvante::MemoryOutputStream stream;
  stream.EnterBitMode(8);
  Quorvante::WritingHandlers handlers(stream);
  handlers.PutSizedCode(table, 0x13, 0b101);
  handlers.PutSizedCode(table, 0x02, 0b01);
  handlers.PutSizedCode(table, 0xF0, 0);
  handlers.PutCode(table, 0x13, 0b011, 3);
  for (std::uint32_t uncounted : {0x01u, 0x23u, 0xFFu}) {
    EXPECT_THROW(handlers.PutSizedCode(table, uncounted, 0), AssertionFailure);
    EXPECT_THROW(handlers.PutCode(table, uncounted, 0, uncounted & 15), AssertionFailure);
  }
  handlers.Finish();
  stream.ExitBitMode();
  std::string written;
  for (std::uint8_t byte : stream.Bytes()) written += bitsOf(byte, 8);
  const std::string expected =
      codeOf(0x13) + "101" + codeOf(0x02) + "01" + codeOf(0xF0) + codeOf(0x13) + "011";
  ASSERT_GE(written.size(), expected.size());
  EXPECT_EQ(written.substr(0, expected.size()), expected);
  EXPECT_EQ(written.substr(expected.size()), std::string(written.size() - expected.size(), '0'));
}

}  // namespace
}  // namespace rasqet::test

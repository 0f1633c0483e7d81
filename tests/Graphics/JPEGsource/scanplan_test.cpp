// Scan plans: the defaults, what the check derives, and its messages in the order of checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpegscanplan.h"
#include "Graphics/JPEGsource/jpegwritechecks.h"
#include "Graphics/memoryoutputstream.h"
#include "Graphics/rasterimage.h"

namespace rasqet::test {
namespace {

using Quorvante::JpegEncoder;
using Quorvante::SamplingFrequencies;
using Quorvante::ScanTable;

// One scan entry as a case gives it. In the mask, 2 stands for Y, 4 for Cb and 8 for Cr, as the
// duplicate messages show, so 14 is all three. Bits 1 and 16 name none of them but still count as
// a scan, as UnknownComponentCounted shows.
struct Entry {
  std::uint32_t mask, end, approximation;
};

// When error is set, it is the exact text of the first check that fails, compared as a whole
// string. Cases such as DuplicateCrDc therefore also fix the order of checks: mask 12 after a full
// DC scan is reported for Cb, not Cr, because Cb is checked first.
struct PlanCase {
  const char* name;
  bool progressive;
  bool grayscale;
  // Horizontal, then vertical sampling for Y, Cb and Cr. With 2x2 for all three, an MCU holds 4 +
  // 4 + 4 = 12 data units when one scan carries them all.
  SamplingFrequencies sampling[3];
  std::vector<Entry> entries;
  const char* error;                // nullptr: the plan is valid
  std::uint32_t scanCount;          // when valid
  // These are compared with the starts that the check writes back into the table.
  // GrayIgnoresChroma's {0, 0, 0, 1} shows that a grayscale frame still counts entries with only
  // Cb or Cr bits, but neither checks them nor advances a start for them: its Cb entry {4, 5}
  // keeps start 0.
  std::vector<int> spectralStarts;  // when valid and progressive
};

const SamplingFrequencies k111[3] = {{1, 1}, {1, 1}, {1, 1}};

// In a progressive plan the derived start is 0 for a DC entry and one past the component's
// previous end otherwise, so SplitYBand's Y bands {2, 5} and {2, 63} start at 1 and 6. An end
// below its start is an overlap: RepeatedYBand repeats end 10 against start 11. An AC entry needs
// its component's DC first and may carry only one component, and the approximation may go up to
// 13. An empty entry met before every component reaches 63 gives "Scan contains no components",
// and so does an end of 64.
std::vector<PlanCase> Cases() {
  // The progressive default is one DC scan of all three components, then a full 1..63 band for
  // each. A grayscale frame uses only the two entries that touch Y, so it counts 2 scans with
  // starts 0 and 1.
  const std::vector<Entry> progressiveDefault = {{14, 0, 0}, {2, 63, 0}, {4, 63, 0}, {8, 63, 0}};
  // A sequential plan reads only the first three entries. Each component must appear in one of
  // them, and a missing one is reported before a repeat. The count runs to the last non-empty
  // entry of the three, so {2}, {0}, {12} gives 3. Sampling is checked before the plan, horizontal
  // before vertical. A scan of more than 10 data units fails, while 4x2 + 1 + 1 = 10 passes. A
  // grayscale sequential frame counts 1 whatever its plan or sampling.
  return {
      {"SequentialDefault", false, false, {{1, 1}, {1, 1}, {1, 1}}, {{14, 0, 0}}, nullptr, 1, {}},
      {"SequentialDefaultGray",
       false,
       true,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}},
       nullptr,
       1,
       {}},
      {"ProgressiveDefault",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       progressiveDefault,
       nullptr,
       4,
       {0, 1, 1, 1}},
      {"ProgressiveDefaultGray",
       true,
       true,
       {{1, 1}, {1, 1}, {1, 1}},
       progressiveDefault,
       nullptr,
       2,
       {0, 1}},
      {"SplitYBand",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {2, 5, 0}, {2, 63, 0}, {4, 63, 0}, {8, 63, 0}},
       nullptr,
       5,
       {0, 1, 6, 1, 1}},
      {"OverlappingY",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {2, 10, 0}, {2, 8, 0}},
       "Duplicate or overlapping spectral selection for Y Component",
       0,
       {}},
      {"RepeatedYBand",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {2, 10, 0}, {2, 10, 0}},
       "Duplicate or overlapping spectral selection for Y Component",
       0,
       {}},
      {"OverlappingCb",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {4, 10, 0}, {4, 3, 0}},
       "Duplicate or overlapping spectral selection for Cb Component",
       0,
       {}},
      {"OverlappingCr",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {8, 10, 0}, {8, 9, 0}},
       "Duplicate or overlapping spectral selection for Cr Component",
       0,
       {}},
      {"CbAcBeforeDc",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{10, 0, 0}, {4, 63, 0}},
       "AC Scan specified before DC scan for cb Component",
       0,
       {}},
      {"YAcBeforeDc",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{2, 63, 0}},
       "AC Scan specified before DC scan for Y Component",
       0,
       {}},
      {"CrAcBeforeDc",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{6, 0, 0}, {8, 63, 0}},
       "AC Scan specified before DC scan for Cr Component",
       0,
       {}},
      {"DcInTwoScans",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{6, 0, 0}, {8, 0, 0}, {2, 63, 0}, {4, 63, 0}, {8, 63, 0}},
       nullptr,
       5,
       {0, 0, 1, 1, 1}},
      {"DuplicateYDc",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {2, 0, 0}},
       "Duplicate Y Component Scan",
       0,
       {}},
      {"DuplicateCbDc",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {4, 0, 0}},
       "Duplicate Cb Component Scan",
       0,
       {}},
      {"DuplicateCrDc",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {12, 0, 0}},
       "Duplicate Cb Component Scan",
       0,
       {}},
      {"DuplicateCrDcAlone",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {8, 0, 0}},
       "Duplicate Cr Component Scan",
       0,
       {}},
      {"AcOfTwoComponents",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {6, 63, 0}},
       "Multiple Components in AC Scan",
       0,
       {}},
      {"AcOfCbWithCr",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {12, 63, 0}},
       "Multiple Components in AC Scan",
       0,
       {}},
      {"Approximation13",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 13}, {2, 63, 13}, {4, 63, 0}, {8, 63, 0}},
       nullptr,
       4,
       {0, 1, 1, 1}},
      {"Approximation14",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {2, 63, 14}},
       "Successive Approximation too large",
       0,
       {}},
      {"OnlyDc",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}},
       "Scan contains no components",
       0,
       {}},
      {"EmptyFirstEntry",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {},
       "Scan contains no components",
       0,
       {}},
      {"EmptyBeforeApproximation",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{0, 0, 20}},
       "Scan contains no components",
       0,
       {}},
      {"EndBeyond63",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {2, 64, 0}, {4, 63, 0}, {8, 63, 0}},
       "Scan contains no components",
       0,
       {}},
      {"UnknownComponentCounted",
       true,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {1, 7, 0}, {2, 63, 0}, {4, 63, 0}, {8, 63, 0}},
       nullptr,
       5,
       {0, 0, 1, 1, 1}},
      {"GrayIgnoresChroma",
       true,
       true,
       {{3, 1}, {2, 1}, {4, 4}},
       {{8, 0, 0}, {2, 0, 0}, {4, 5, 0}, {2, 63, 0}},
       nullptr,
       4,
       {0, 0, 0, 1}},
      {"GrayDuplicateY",
       true,
       true,
       {{1, 1}, {1, 1}, {1, 1}},
       {{2, 0, 0}, {6, 0, 0}},
       "Duplicate Y Component Scan",
       0,
       {}},
      {"ThreeSequentialScans",
       false,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{2, 0, 0}, {4, 0, 0}, {8, 0, 0}},
       nullptr,
       3,
       {}},
      {"SequentialOverlap",
       false,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{6, 0, 0}, {12, 0, 0}},
       "Component in more than one scan",
       0,
       {}},
      {"SequentialMissing",
       false,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{2, 0, 0}, {4, 0, 0}},
       "Not all components specified in scans",
       0,
       {}},
      {"SequentialMissingBeforeOverlap",
       false,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{6, 0, 0}, {6, 0, 0}},
       "Not all components specified in scans",
       0,
       {}},
      {"SequentialLaterEntriesIgnored",
       false,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{14, 0, 0}, {0, 0, 0}, {0, 0, 0}, {6, 0, 0}},
       nullptr,
       1,
       {}},
      {"SequentialGapInMiddle",
       false,
       false,
       {{1, 1}, {1, 1}, {1, 1}},
       {{2, 0, 0}, {0, 0, 0}, {12, 0, 0}},
       nullptr,
       3,
       {}},
      {"SequentialGrayAnyPlan", false, true, {{1, 1}, {1, 1}, {1, 1}}, {{0, 0, 0}}, nullptr, 1, {}},
      {"McuOfTwelve",
       false,
       false,
       {{2, 2}, {2, 2}, {2, 2}},
       {{14, 0, 0}},
       "Data units in MCU exceeds 10",
       0,
       {}},
      {"McuOfTen", false, false, {{4, 2}, {1, 1}, {1, 1}}, {{14, 0, 0}}, nullptr, 1, {}},
      {"McuOfTwelveInSeparateScans",
       false,
       false,
       {{2, 2}, {2, 2}, {2, 2}},
       {{2, 0, 0}, {4, 0, 0}, {8, 0, 0}},
       nullptr,
       3,
       {}},
      {"McuOfTwelveProgressiveDc",
       true,
       false,
       {{2, 2}, {2, 2}, {2, 2}},
       {{14, 0, 0}, {2, 63, 0}, {4, 63, 0}, {8, 63, 0}},
       "Data units in MCU exceeds 10",
       0,
       {}},
      {"ThirdsAlone", false, false, {{3, 1}, {1, 1}, {1, 1}}, {{14, 0, 0}}, nullptr, 1, {}},
      {"ThirdsWithHalves",
       false,
       false,
       {{3, 1}, {2, 1}, {1, 1}},
       {{14, 0, 0}},
       "Fractional Horizontal Sampling",
       0,
       {}},
      {"ThirdsWithQuartersVertically",
       false,
       false,
       {{1, 3}, {1, 1}, {1, 4}},
       {{14, 0, 0}},
       "Fractional Vertical Sampling",
       0,
       {}},
      {"SamplingCheckedBeforePlan",
       true,
       false,
       {{3, 1}, {4, 1}, {1, 1}},
       {},
       "Fractional Horizontal Sampling",
       0,
       {}},
      {"HorizontalBeforeVertical",
       false,
       false,
       {{3, 3}, {2, 2}, {1, 1}},
       {{14, 0, 0}},
       "Fractional Horizontal Sampling",
       0,
       {}},
      {"GrayIgnoresSampling", false, true, {{3, 3}, {2, 2}, {4, 4}}, {{14, 0, 0}}, nullptr, 1, {}},
  };
}

// Lets Google Test print a failing case by its name instead of dumping its bytes.
void PrintTo(const PlanCase& c, std::ostream* out) {
  *out << c.name;
}

class ScanPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ScanPlanTest, ChecksAndDerives) {
  const PlanCase& c = GetParam();
  ScanTable scans;
  // The sequential default's only non-empty entry is 0 (see DefaultPlansAsData). Clearing it
  // leaves an all-empty table, so a case's entries form the whole plan, and EmptyFirstEntry meets
  // an empty entry at once.
  Quorvante::ResetScanPlan(scans, false);
  scans[0] = {};
  // Only mask, end and approximation come from the case. The start and the high and low
  // approximation fields are left for ValidateScanPlan to write.
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    scans[i].componentMask = c.entries[i].mask;
    scans[i].spectralEnd = c.entries[i].end;
    scans[i].successiveApproximation = c.entries[i].approximation;
  }
  // The call must throw JpegError with exactly this text; returning normally is recorded as a
  // failure.
  if (c.error != nullptr) {
    try {
      Quorvante::ValidateScanPlan(scans, c.sampling, c.grayscale, c.progressive);
      ADD_FAILURE() << "accepted";
    } catch (const JpegEncoder::JpegError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    return;
  }
  // The return value is the number of scans, for example 5 for SplitYBand.
  EXPECT_EQ(Quorvante::ValidateScanPlan(scans, c.sampling, c.grayscale, c.progressive),
            c.scanCount);
  // Only listed entries are checked, so sequential cases skip this. Each listed entry gets a high
  // approximation of 0 and a low one equal to its own approximation, for example 13 in
  // Approximation13's first two entries.
  for (std::size_t i = 0; i < c.spectralStarts.size(); ++i) {
    EXPECT_EQ(scans[i].spectralStart, c.spectralStarts[i]) << "entry " << i;
    EXPECT_EQ(scans[i].successiveApproximationHigh, 0);
    EXPECT_EQ(scans[i].successiveApproximationLow,
              static_cast<std::int32_t>(scans[i].successiveApproximation));
  }
}

// Names each instance after its case, so the names in Cases() must stay unique and valid as test
// names.
std::string PlanName(const ::testing::TestParamInfo<PlanCase>& param) {
  return param.param.name;
}
INSTANTIATE_TEST_SUITE_P(Plans, ScanPlanTest, ::testing::ValuesIn(Cases()), PlanName);

// A plan that fills all 256 entries without completing a component.
TEST(ScanPlan, IncompleteComponentsAfterAllEntries) {
  struct Fill {
    std::uint32_t mask;
    const char* error;
  };
  for (const Fill fill : {Fill{2, "Y Component not completely defined by scans"},
                          Fill{4, "Cb Component not completely defined by scans"},
                          Fill{8, "Cr Component not completely defined by scans"}}) {
    ScanTable scans;
    Quorvante::ResetScanPlan(scans, true);
    scans[0].componentMask = 14;
    // Entries 1..255 get a mask that is counted but covers nothing. The check therefore never
    // meets an empty entry, and it runs through all 256 entries before it reports the incomplete
    // component.
    for (std::uint32_t i = 1; i < 256; ++i) {
      scans[i] = {};
      scans[i].componentMask = fill.mask == 2 ? 1 : 16;  // counted, covers nothing
    }
    // Every component but fill.mask is completed; fill.mask stops at 50.
    std::uint32_t i = 1;
    // Entries 1 to 3 take the AC bands. With fill.mask 4 they are {2, 63}, {4, 50} and {8, 63},
    // which leaves Cb's 51..63 uncovered when the table runs out.
    for (const std::uint32_t mask : {2u, 4u, 8u}) {
      scans[i].componentMask = mask;
      scans[i++].spectralEnd = mask == fill.mask ? 50 : 63;
    }
    try {
      Quorvante::ValidateScanPlan(scans, k111, false, true);
      ADD_FAILURE() << fill.error;
    } catch (const JpegEncoder::JpegError& e) {
      EXPECT_EQ(std::string(e.what()), fill.error);
    }
  }
}

// The progressive default fills entries 0..3 of the 256 and zeroes the rest.
TEST(ScanPlan, DefaultPlansAsData) {
  ScanTable scans;
  Quorvante::ResetScanPlan(scans, true);
  const std::uint32_t masks[] = {14, 2, 4, 8};
  const std::uint32_t ends[] = {0, 63, 63, 63};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(scans[i].componentMask, masks[i]);
    EXPECT_EQ(scans[i].spectralEnd, ends[i]);
    EXPECT_EQ(scans[i].successiveApproximation, 0u);
  }
  for (int i = 4; i < 256; ++i) EXPECT_EQ(scans[i].componentMask, 0u);
  // The sequential reset also clears entries that the progressive default had filled: entry 1 had
  // mask 2 and end 63.
  Quorvante::ResetScanPlan(scans, false);
  EXPECT_EQ(scans[0].componentMask, 14u);
  EXPECT_EQ(scans[1].componentMask, 0u);
  EXPECT_EQ(scans[1].spectralEnd, 0u);
}

// SetScan(2, 0, 0, 0) empties the default's Cb AC entry, so the plan meets an empty entry while Cb
// is incomplete. The check fails before any byte reaches the stream.
TEST(ScanPlan, InvalidPlanWritesNothing) {
  JpegEncoder encoder;
  encoder.SetProgressive(true);
  encoder.SetScan(2, 0, 0, 0);
  Quorvante::RasterImage image(16, 16, 0);
  Quorvante::MemoryOutputStream stream;
  EXPECT_THROW(encoder.WriteImage(stream, image), JpegEncoder::JpegError);
  EXPECT_TRUE(stream.Bytes().empty());
}

}  // namespace
}  // namespace rasqet::test

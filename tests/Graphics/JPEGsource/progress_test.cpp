// Progress reports: pass numbering per mode and the percentages within each pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/graphicsexceptions.h"
#include "Graphics/memoryoutputstream.h"
#include "encodertestsupport.h"

namespace rasqet::test {
namespace {

using Quorvante::JpegEncoder;

struct Report {
  std::uint32_t pass, count, percent;
};

struct Log {
  std::vector<Report> reports;
  const Quorvante::ImageCoder* coder = nullptr;
  // All reports of one pass, in order.
  std::vector<std::uint32_t> Pass(std::uint32_t pass) const {
    std::vector<std::uint32_t> percents;
    for (const Report& r : reports) {
      if (r.pass == pass) percents.push_back(r.percent);
    }
    return percents;
  }
  std::vector<std::uint32_t> PassNumbers() const {
    std::vector<std::uint32_t> passes;
    for (const Report& r : reports) {
      if (passes.empty() || passes.back() != r.pass) passes.push_back(r.pass);
    }
    return passes;
  }
};

void Collect(Quorvante::ImageCoder& coder, std::uintptr_t data, std::uint32_t pass,
             std::uint32_t count, std::uint32_t percent, bool& cancel) {
  Log& log = *reinterpret_cast<Log*>(data);
  log.coder = &coder;
  log.reports.push_back({pass, count, percent});
  EXPECT_FALSE(cancel);
}

Log Record(JpegEncoder& encoder, int width, int height) {
  Log log;
  encoder.SetProgressFunction(Collect, reinterpret_cast<std::uintptr_t>(&log));
  EncodeToMemory(encoder, MakeTestPicture(width, height));
  EXPECT_EQ(log.coder, &encoder);
  for (const Report& r : log.reports) EXPECT_EQ(r.count, log.reports.front().count);
  return log;
}

using Percents = std::vector<std::uint32_t>;

TEST(Progress, ColourSequentialWithThreeScans) {
  JpegEncoder encoder;
  encoder.SetScan(0, 2, 0, 0);
  encoder.SetScan(1, 4, 0, 0);
  encoder.SetScan(2, 8, 0, 0);
  const Log log = Record(encoder, 8, 16);
  EXPECT_EQ(log.reports.front().count, 7u);
  EXPECT_EQ(log.PassNumbers(), (Percents{1, 2, 3, 4, 5, 6, 7}));
  // Conversion: one report per image row, in steps of 25600 / 16 in fixed point.
  EXPECT_EQ(log.Pass(1),
            (Percents{6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100, 100}));
  for (std::uint32_t pass = 2; pass <= 4; ++pass) {
    EXPECT_EQ(log.Pass(pass), (Percents{50, 100, 100}));  // two block rows
  }
  for (std::uint32_t pass = 5; pass <= 7; ++pass) {
    // Statistics half, then output half, of a scan of two rows.
    EXPECT_EQ(log.Pass(pass), (Percents{25, 50, 50, 75, 100, 100}));
  }
}

TEST(Progress, EmptyScanEntryStillCountsAPass) {
  JpegEncoder encoder;
  encoder.SetScan(0, 6, 0, 0);
  encoder.SetScan(2, 8, 0, 0);
  const Log log = Record(encoder, 8, 8);
  EXPECT_EQ(log.reports.front().count, 7u);
  EXPECT_EQ(log.PassNumbers(), (Percents{1, 2, 3, 4, 5, 7}));
}

TEST(Progress, GrayscaleSequential) {
  JpegEncoder encoder;
  encoder.SetGrayscale(true);
  const Log log = Record(encoder, 20, 8);
  EXPECT_EQ(log.reports.front().count, 2u);
  EXPECT_EQ(log.Pass(1), (Percents{100, 100}));
  EXPECT_EQ(log.Pass(2), (Percents{50, 50, 100, 100}));
}

TEST(Progress, ProgressiveWithDcRefinement) {
  JpegEncoder encoder;
  encoder.SetProgressive(true);
  encoder.SetScan(0, 14, 0, 1);
  const Log log = Record(encoder, 16, 16);
  EXPECT_EQ(log.reports.front().count, 9u);
  EXPECT_EQ(log.PassNumbers(), (Percents{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(log.Pass(5), (Percents{25, 50, 50, 75, 100, 100}));
  EXPECT_EQ(log.Pass(9), (Percents{75, 100, 100}));  // output half only: it starts at 50
}

TEST(Progress, GrayscaleProgressiveCountsOnlyLuminanceEntries) {
  JpegEncoder encoder;
  encoder.SetGrayscale(true);
  encoder.SetProgressive(true);
  encoder.SetScan(1, 2, 63, 2);
  const Log log = Record(encoder, 16, 16);
  EXPECT_EQ(log.reports.front().count, 5u);
  EXPECT_EQ(log.PassNumbers(), (Percents{1, 2, 3, 4, 5}));
}

// A file of one scan of all components is coded MCU row by MCU row, but reports what a
// whole-image conversion does: the conversion per image row, the transform of each component
// per row of data units, then the scan's two halves per MCU row.
TEST(Progress, ColourSequentialOneScan) {
  JpegEncoder encoder;
  encoder.SetComponentSampling(1, 2, 2);
  const Log log = Record(encoder, 20, 40);  // 40 image rows; 3 MCU rows of 16
  EXPECT_EQ(log.PassNumbers(), (Percents{1, 2, 3, 4, 5}));
  Percents rows;
  for (std::uint32_t k = 1; k <= 40; ++k) rows.push_back(640 * k >> 8);  // 25600 / 40 a step
  rows.push_back(100);
  EXPECT_EQ(log.Pass(1), rows);
  EXPECT_EQ(log.Pass(2), (Percents{16, 33, 49, 66, 83, 99, 100}));  // 6 rows of data units
  EXPECT_EQ(log.Pass(3), (Percents{33, 66, 99, 100}));
  EXPECT_EQ(log.Pass(4), (Percents{33, 66, 99, 100}));
  EXPECT_EQ(log.Pass(5), (Percents{16, 33, 49, 50, 66, 83, 99, 100}));
}

// Cancelled at any report, the file holds what the encoder had written by then in the
// whole-image order: the frame's segments (and the restart interval) only once the first
// scan pass has started, its tables and header once its output half has. Both modes code
// these files MCU row by MCU row, progressive ones also with refinement passes.
TEST(Progress, CancelAtEveryReportOfAFileCodedByMcuRows) {
  const Quorvante::RasterImage picture = MakeTestPicture(24, 20);  // 3 MCU rows
  for (const int variant : {0, 1, 2}) {
    const bool progressive = variant != 0;
    auto setUp = [progressive, variant](JpegEncoder& encoder) {
      encoder.SetProgressive(progressive);
      encoder.SetRestartRows(1);  // used by the sequential file only
      if (variant == 2) {
        const std::uint32_t plan[][3] = {{14, 0, 1}, {2, 63, 2}, {4, 63, 1}, {8, 63, 1}};
        for (std::uint32_t i = 0; i < Quorvante::kScanTableSize; ++i) encoder.SetScan(i, 0, 0, 0);
        for (std::uint32_t i = 0; i < 4; ++i)
          encoder.SetScan(i, plan[i][0], plan[i][1], plan[i][2]);
      }
    };
    JpegEncoder counting;
    setUp(counting);
    const Log log = Record(counting, 24, 20);
    const std::size_t firstOfScan = log.reports.size() - [&] {
      std::size_t later = 0;
      for (const Report& r : log.reports) later += r.pass >= 5 ? 1 : 0;
      return later;
    }();
    const std::size_t firstOutput = firstOfScan + 3 + 1;  // 3 MCU rows and the half's end
    struct Cancel {
      std::size_t at;
      std::size_t seen = 0;
    };
    for (std::size_t at = 0; at < log.reports.size(); ++at) {
      JpegEncoder encoder;
      setUp(encoder);
      Cancel cancel{at};
      encoder.SetProgressFunction(
          [](Quorvante::ImageCoder&, std::uintptr_t data, std::uint32_t, std::uint32_t,
             std::uint32_t, bool& stop) {
            Cancel& c = *reinterpret_cast<Cancel*>(data);
            stop = c.seen++ == c.at;
          },
          reinterpret_cast<std::uintptr_t>(&cancel));
      Quorvante::MemoryOutputStream stream;
      EXPECT_THROW(encoder.WriteImage(stream, picture), Quorvante::GraphicsAbort) << at;
      std::vector<std::uint8_t> markers = MarkerSequence(SplitSegments(stream.Bytes()));
      std::vector<std::uint8_t> expected = {0xD8, 0xE0, 0xFE};
      if (at >= firstOfScan) {
        const std::vector<std::uint8_t> frame = progressive
                                                    ? std::vector<std::uint8_t>{0xC2, 0xDB}
                                                    : std::vector<std::uint8_t>{0xC0, 0xDB, 0xDD};
        expected.insert(expected.end(), frame.begin(), frame.end());
      }
      if (at >= firstOutput) expected.insert(expected.end(), {0xC4, 0xDA});
      markers.resize(std::min(markers.size(), expected.size()));  // later segments may follow
      EXPECT_EQ(markers, expected) << "variant " << variant << ", cancelled at report " << at;
    }
  }
}

TEST(Progress, NoFunctionNoReports) {
  JpegEncoder encoder;
  Log log;
  encoder.SetProgressFunction(Collect, reinterpret_cast<std::uintptr_t>(&log));
  encoder.SetProgressFunction(nullptr, 0);
  EncodeToMemory(encoder, MakeTestPicture(16, 16));
  EXPECT_TRUE(log.reports.empty());
}

}  // namespace
}  // namespace rasqet::test

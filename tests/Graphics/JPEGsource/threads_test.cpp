// The encoder on several threads writes the bytes and reports the progress it writes and
// reports on one, over the paths that make the data units differently (MCU rows, whole
// images, grayscale), and a cancel leaves the bytes one thread would leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/graphicsexceptions.h"
#include "Graphics/memoryoutputstream.h"
#include "encodertestsupport.h"

namespace rasqet::test {
namespace {

using Quorvante::JpegEncoder;

struct Setting {
  const char* name;
  bool progressive;
  bool grayscale;
  std::uint32_t h, v;  // luminance sampling
  std::uint32_t cbH;   // horizontal sampling of Cb; the rest 1
  std::uint32_t restartRows;
  // Scan entries (mask, end, successive approximation) replacing the default plan.
  std::vector<std::array<std::uint32_t, 3>> scans;
};

const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = {
      {"baseline 1x1", false, false, 1, 1, 1, 0, {}},
      {"baseline 2x2", false, false, 2, 2, 1, 0, {}},
      {"baseline 2x1, restarts", false, false, 2, 1, 1, 2, {}},
      {"baseline 2x2 with Cb 2x1", false, false, 2, 2, 2, 0, {}},
      {"baseline three scans, restarts",
       false,
       false,
       1,
       1,
       1,
       1,
       {{2, 0, 0}, {4, 0, 0}, {8, 0, 0}}},
      {"grayscale", false, true, 1, 1, 1, 3, {}},
      {"progressive", true, false, 1, 1, 1, 0, {}},
      {"progressive 2x2", true, false, 2, 2, 1, 0, {}},
      {"progressive with refinement",
       true,
       false,
       1,
       1,
       1,
       0,
       {{14, 0, 1}, {2, 63, 2}, {4, 63, 1}, {8, 63, 1}}},
      {"progressive grayscale", true, true, 1, 1, 1, 0, {}},
  };
  return settings;
}

void SetUp(JpegEncoder& encoder, const Setting& s, std::uint32_t threads) {
  encoder.SetThreads(threads);
  encoder.SetProgressive(s.progressive);
  encoder.SetGrayscale(s.grayscale);
  encoder.SetComponentSampling(1, s.h, s.v);
  encoder.SetComponentSampling(2, s.cbH, 1);
  encoder.SetRestartRows(s.restartRows);
  if (!s.scans.empty()) {
    for (std::uint32_t i = 0; i < Quorvante::kScanTableSize; ++i) encoder.SetScan(i, 0, 0, 0);
    for (std::size_t i = 0; i < s.scans.size(); ++i) {
      encoder.SetScan(static_cast<std::uint32_t>(i), s.scans[i][0], s.scans[i][1], s.scans[i][2]);
    }
  }
}

// Each report as pass, count, percent; cancels at report cancelAt (none if beyond the end).
struct Reports {
  std::vector<std::uint32_t> values;
  std::size_t cancelAt = SIZE_MAX;
};

void Collect(Quorvante::ImageCoder&, std::uintptr_t data, std::uint32_t pass, std::uint32_t count,
             std::uint32_t percent, bool& cancel) {
  Reports& r = *reinterpret_cast<Reports*>(data);
  cancel = r.values.size() / 3 == r.cancelAt;
  r.values.insert(r.values.end(), {pass, count, percent});
}

struct Outcome {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> reports;
  bool cancelled = false;
};

Outcome Encode(const Setting& s, std::uint32_t threads, const Quorvante::RasterImage& image,
               std::size_t cancelAt = SIZE_MAX) {
  JpegEncoder encoder;
  SetUp(encoder, s, threads);
  Reports reports;
  reports.cancelAt = cancelAt;
  encoder.SetProgressFunction(Collect, reinterpret_cast<std::uintptr_t>(&reports));
  Quorvante::MemoryOutputStream stream(1000);
  Outcome outcome;
  try {
    encoder.WriteImage(stream, image);
  } catch (const Quorvante::GraphicsAbort&) {
    outcome.cancelled = true;
  }
  outcome.bytes = stream.Bytes();
  outcome.reports = std::move(reports.values);
  return outcome;
}

TEST(Threads, BytesAndReportsDoNotDependOnTheThreadCount) {
  for (const auto& size : {std::pair<int, int>{1, 1}, {17, 33}, {130, 67}, {401, 203}}) {
    const Quorvante::RasterImage image = MakeTestPicture(size.first, size.second);
    for (const Setting& s : Settings()) {
      const Outcome one = Encode(s, 1, image);
      ASSERT_FALSE(one.cancelled);
      for (const std::uint32_t threads : {2u, 3u, 8u, 0u}) {
        const Outcome many = Encode(s, threads, image);
        const std::string what = std::string(s.name) + ", " + std::to_string(size.first) + "x" +
                                 std::to_string(size.second) + ", " + std::to_string(threads) +
                                 " threads";
        EXPECT_TRUE(many.bytes == one.bytes) << what;
        EXPECT_EQ(many.reports, one.reports) << what;
      }
    }
  }
}

// A cancel at a report stops the encoder there whatever the workers were doing: the stream
// holds what one thread would have written, and every worker has ended when WriteImage
// throws (a worker still running would touch the freed data units, which the sanitizer
// builds report).
TEST(Threads, CancelLeavesTheBytesOfOneThread) {
  const Quorvante::RasterImage image = MakeNoisePicture(257, 265, 5);
  for (const Setting& s : Settings()) {
    const std::size_t reports = Encode(s, 1, image).reports.size() / 3;
    for (std::size_t at = 0; at < reports; at += 1 + reports / 23) {
      const Outcome one = Encode(s, 1, image, at);
      const Outcome many = Encode(s, 4, image, at);
      ASSERT_TRUE(one.cancelled) << s.name << " " << at;
      EXPECT_TRUE(many.cancelled) << s.name << " " << at;
      EXPECT_TRUE(many.bytes == one.bytes) << s.name << ", cancelled at report " << at;
      EXPECT_EQ(many.reports, one.reports) << s.name << ", cancelled at report " << at;
    }
  }
}

TEST(Threads, SettingIsCheckedAndKept) {
  JpegEncoder encoder;
  EXPECT_EQ(encoder.Threads(), 0u);  // as many as the machine has
  encoder.SetThreads(1);
  EXPECT_EQ(encoder.Threads(), 1u);
  encoder.SetThreads(JpegEncoder::kMaxThreads);
  try {
    encoder.SetThreads(JpegEncoder::kMaxThreads + 1);
    ADD_FAILURE() << "no error";
  } catch (const JpegEncoder::JpegError& e) {
    EXPECT_STREQ(e.what(), "Value Out of Range");
  }
  EXPECT_EQ(encoder.Threads(), JpegEncoder::kMaxThreads);
}

}  // namespace
}  // namespace rasqet::test

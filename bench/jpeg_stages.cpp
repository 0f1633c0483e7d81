// Where the JPEG encoder's time goes: encodes a PPM/PGM file RUNS times into a stream that
// discards the bytes, timing the stages through the encoder's own progress reports, and
// prints the median of each stage in milliseconds of processor time (the process's own, so
// that other programs on a busy machine move the figures less than they move wall time).
//   jpeg_stages RUNS INPUT [rasqet-encode JPEG options]
//
// Stages: "colour" the colour conversion (grayscale: conversion and transform together),
// "dct" the averaging and transform of every component, "statistics" the counting half of
// every scan pass (progress 0 to 50), "coding" the writing half (50 to 100); "encode" the
// processor time of the whole encode and "wall" its wall time. With several threads
// (RASQET_THREADS) the stage times include the workers' time in the same interval.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpgoutputstream.h"
#include "tools/encodeoptions.h"
#include "tools/pnmreader.h"

namespace {

double Seconds(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor time of the process (all its threads) in seconds.
double ProcessSeconds() {
  return Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

// A stream that keeps only a count of the bytes, so the bench measures no disk.
class DiscardingStream : public Quorvante::JpegOutputStream {
 public:
  DiscardingStream() : buffer(1 << 18) { FlushBuffer(); }
  void FlushBuffer() override {
    if (current != nullptr) bytes += static_cast<std::size_t>(current - buffer.data());
    current = buffer.data();
    limit = buffer.data() + buffer.size();
  }
  std::size_t bytes = 0;

 private:
  std::vector<std::uint8_t> buffer;
};

enum Stage { kColour, kDct, kStatistics, kCoding, kStageCount };
const char* const kStageNames[kStageCount] = {"colour", "dct", "statistics", "coding"};

struct Timing {
  std::uint32_t preparationPasses = 4;
  std::uint32_t pass = 0;
  Stage stage = kColour;
  double since = 0;
  double seconds[kStageCount] = {};

  void Switch(Stage next) {
    const double now = ProcessSeconds();
    seconds[stage] += now - since;
    since = now;
    stage = next;
  }
};

void Record(Quorvante::ImageCoder&, std::uintptr_t data, std::uint32_t currentPass, std::uint32_t,
            std::uint32_t progress, bool&) {
  Timing& t = *reinterpret_cast<Timing*>(data);
  if (currentPass == t.pass && !(t.stage == kStatistics && progress >= 50)) return;
  // A pass's first report comes after its first row; the time before it belongs to it too,
  // which the switch at the previous pass's last report already gives it.
  t.pass = currentPass;
  if (currentPass > t.preparationPasses) {
    t.Switch(progress >= 50 ? kCoding : kStatistics);
  } else {
    t.Switch(currentPass == 1 ? kColour : kDct);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: jpeg_stages RUNS INPUT [rasqet-encode JPEG options]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<std::string> args(argv + 3, argv + argc);
  args.push_back(argv[2]);
  args.push_back("out.jpg");
  const rasqet::EncodeOptions options = rasqet::ParseEncodeOptions(args);
  const Quorvante::RasterImage image = rasqet::ReadPnm(options.input);

  std::vector<double> samples[kStageCount + 1];
  std::vector<double> wall;
  std::size_t bytes = 0;
  for (int run = 0; run < runs; ++run) {
    Quorvante::JpegEncoder encoder;
    encoder.SetQuality(options.quality);
    encoder.SetGrayscale(options.grayscale);
    encoder.SetProgressive(options.progressive);
    encoder.SetRestartRows(options.restartRows);
    for (std::uint32_t id = 1; id <= 3; ++id) {
      encoder.SetComponentSampling(id, options.sampling[id - 1].horizontal,
                                   options.sampling[id - 1].vertical);
    }
    for (std::size_t i = 0; i < options.scans.size(); ++i) {
      if (i == 0) {
        for (std::uint32_t j = 0; j < Quorvante::kScanTableSize; ++j) encoder.SetScan(j, 0, 0, 0);
      }
      encoder.SetScan(static_cast<std::uint32_t>(i), options.scans[i].componentMask,
                      options.scans[i].spectralEnd, options.scans[i].successiveApproximation);
    }
    Timing timing;
    timing.preparationPasses = options.grayscale ? 1 : 4;
    encoder.SetThreads(options.threads);
    encoder.SetProgressFunction(Record, reinterpret_cast<std::uintptr_t>(&timing));
    DiscardingStream stream;
    const double wallStart = Seconds(CLOCK_MONOTONIC);
    const double start = ProcessSeconds();
    timing.since = start;
    encoder.WriteImage(stream, image);
    stream.FlushBuffer();
    timing.Switch(kColour);
    bytes = stream.bytes;
    for (int s = 0; s < kStageCount; ++s) samples[s].push_back(timing.seconds[s] * 1e3);
    samples[kStageCount].push_back((ProcessSeconds() - start) * 1e3);
    wall.push_back((Seconds(CLOCK_MONOTONIC) - wallStart) * 1e3);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (int s = 0; s < kStageCount; ++s)
    std::printf("%s %.1f\n", kStageNames[s], median(samples[s]));
  std::printf("encode %.1f\nwall %.1f\nbytes %zu\n", median(samples[kStageCount]), median(wall),
              bytes);
  return 0;
}

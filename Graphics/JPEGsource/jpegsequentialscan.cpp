// The body of a sequential (baseline) file: one scan per entry of the plan, each a single
// pass over all coefficients.
//
// A file of one scan of all three components is coded MCU row by MCU row without holding the
// data units of the whole image: each half of the pass converts and transforms the rows of one
// MCU row again, which costs less than first touching the memory of every data unit. The
// progress reports keep their values and order: those of the conversion and transform passes
// are spread evenly over the statistics half, ahead of its own, and the frame's segments are
// written where they would be, between the last of them and the scan's first pass.
#include <vector>

#include "Graphics/JPEGsource/jpegcolourconversion.h"
#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpegprogressmeter.h"
#include "Graphics/JPEGsource/jpegscanloops.h"
#include "Graphics/rasterimage.h"

namespace Quorvante {

class JpegEncoder::McuRowCoding final : public ScanPassRunner::McuRowSource {
 public:
  McuRowCoding(JpegEncoder& owner, JpegOutputStream& output, const RasterImage& picture)
      : encoder(owner),
        stream(output),
        image(picture),
        maxH(static_cast<std::uint32_t>(owner.maxHorizontalFrequency)),
        maxV(static_cast<std::uint32_t>(owner.maxVerticalFrequency)),
        mcuRows(static_cast<std::uint32_t>(owner.mcuRows)) {
    const auto width = static_cast<std::uint32_t>(image.Width());
    const auto height = static_cast<std::uint32_t>(image.Height());
    for (std::uint32_t id = 1; id <= 3; ++id) {
      encoder.components[id].AllocateBand(width, height, maxH, maxV);
    }
    // The reports the passes of a whole-image conversion would give, then the first pass of
    // the scan's statistics half.
    AddPass(height, 0, 100);
    for (std::uint32_t id = 1; id <= 3; ++id) {
      AddPass(encoder.components[id].DataUnitRows(), 0, 100);
    }
    scanStart = reports.size();
    AddPass(mcuRows, 0, 50);
  }

  void PrepareMcuRow(std::uint32_t mcuRow) override {
    ConvertColourRows(image, mcuRow * 8 * maxV, 8 * maxV, encoder.components[1],
                      encoder.components[2], encoder.components[3]);
    for (std::uint32_t id = 1; id <= 3; ++id) encoder.components[id].BuildBand(mcuRow, maxH, maxV);
  }

  void CountedMcuRow() override {
    ++countedRows;
    ReportUpTo(reports.size() * countedRows / mcuRows);
  }
  void CountingDone() override { ReportUpTo(reports.size()); }

 private:
  struct Report {
    bool startsPass;
    std::uint32_t percent;
  };

  void AddPass(std::uint32_t steps, std::uint32_t fromPercent, std::uint32_t spanPercent) {
    ProgressSteps values(steps, fromPercent, spanPercent);
    for (std::uint32_t i = 0; i < steps; ++i) reports.push_back({i == 0, values.Next()});
    reports.push_back({false, values.End()});
  }

  void ReportUpTo(std::size_t end) {
    for (; reported < end; ++reported) {
      if (reported == scanStart) WriteFrameAndInterval();
      if (reports[reported].startsPass) encoder.StartPass();
      encoder.ReportProgress(reports[reported].percent);
    }
  }

  void WriteFrameAndInterval() {
    encoder.WriteFrameSegments(stream, kMarkerBaselineFrame);
    const std::uint32_t interval = encoder.RestartIntervalOf(encoder.scans[0]);
    if (interval != 0) WriteRestartInterval(stream, static_cast<std::uint16_t>(interval));
  }

  JpegEncoder& encoder;
  JpegOutputStream& stream;
  const RasterImage& image;
  std::uint32_t maxH;
  std::uint32_t maxV;
  std::uint32_t mcuRows;
  std::vector<Report> reports;
  std::size_t scanStart = 0;  // the first report of the scan's pass
  std::size_t reported = 0;
  std::uint32_t countedRows = 0;
};

// One scan of all three components, each sampled at a whole fraction of the highest
// frequencies (so that every MCU row covers whole groups of samples).
bool JpegEncoder::CodesByMcuRows() const {
  if (grayscale || scanCount != 1 || (scans[0].componentMask & kScanMaskAll) != kScanMaskAll) {
    return false;
  }
  for (std::uint32_t id = 1; id <= 3; ++id) {
    if (static_cast<std::uint32_t>(maxHorizontalFrequency) % components[id].HorizontalFrequency() !=
            0 ||
        static_cast<std::uint32_t>(maxVerticalFrequency) % components[id].VerticalFrequency() !=
            0) {
      return false;
    }
  }
  return true;
}

void JpegEncoder::WriteSequentialBody(JpegOutputStream& stream, const RasterImage& image) {
  if (CodesByMcuRows()) {
    McuRowCoding coding(*this, stream, image);
    ScanPassRunner runner = MakeScanPassRunner(stream);
    runner.SetMcuRowSource(&coding);
    runner.SelectComponents(components, kScanMaskAll);
    runner.SetRestartInterval(RestartIntervalOf(scans[0]));
    runner.Run(ScanPass{});  // the frame and the passes' starts come with the reports
    return;
  }

  PrepareDataUnits(image);
  WriteFrameSegments(stream, kMarkerBaselineFrame);
  ScanPassRunner runner = MakeScanPassRunner(stream);
  std::uint32_t writtenInterval = 0;  // no restart interval segment yet
  // A grayscale file has one scan, of the luminance, whatever entry 0's mask says.
  const std::uint32_t entries = grayscale ? 1 : scanCount;
  for (std::uint32_t i = 0; i < entries; ++i) {
    StartPass();
    if (!grayscale && scans[i].componentMask == 0) continue;
    runner.SelectComponents(components, grayscale ? kScanMaskY : scans[i].componentMask);
    const std::uint32_t interval = RestartIntervalOf(scans[i]);
    if (interval != writtenInterval) {
      writtenInterval = interval;
      WriteRestartInterval(stream, static_cast<std::uint16_t>(interval));
    }
    runner.SetRestartInterval(interval);
    runner.Run(ScanPass{});
  }
}

}  // namespace Quorvante

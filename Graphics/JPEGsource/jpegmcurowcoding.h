// Coding a file MCU row by MCU row, without holding the data units of the whole image: each
// half of a pass converts and transforms the image rows it needs again, which costs less than
// first touching the memory of every data unit. Used for a sequential file of one scan of all
// three components, and for a progressive file without refinement passes whose components are
// sampled as the frame and whose first scan is the DC of all three.
//
// The progress reports keep their values and order: those of the conversion and transform
// passes are spread evenly over the first statistics half, ahead of its own, and the frame's
// segments are written where they would be, between the last of them and the first scan pass.
#ifndef QUORVANTE_JPEGMCUROWCODING_H
#define QUORVANTE_JPEGMCUROWCODING_H

#include <cstdint>
#include <vector>

#include "Graphics/JPEGsource/jpegcolourconversion.h"
#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpegprogressmeter.h"
#include "Graphics/JPEGsource/jpegscanloops.h"
#include "Graphics/JPEGsource/jpegsegments.h"
#include "Graphics/rasterimage.h"

namespace Quorvante {

class JpegEncoder::McuRowCoding final : public ScanPassRunner::McuRowSource {
 public:
  McuRowCoding(JpegEncoder& owner, JpegOutputStream& output, const RasterImage& picture,
               std::uint8_t marker)
      : encoder(owner),
        stream(output),
        image(picture),
        frameMarker(marker),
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

  // Sequential: every coefficient. Progressive: scans of several components are DC scans,
  // which read only the DC coefficients.
  void PrepareMcuRow(std::uint32_t mcuRow) override {
    ConvertColourRows(image, mcuRow * 8 * maxV, 8 * maxV, &encoder.components[1],
                      &encoder.components[2], &encoder.components[3]);
    for (std::uint32_t id = 1; id <= 3; ++id) {
      if (frameMarker == kMarkerProgressiveFrame) {
        encoder.components[id].BuildBandDc(mcuRow);
      } else {
        encoder.components[id].BuildBand(mcuRow, maxH, maxV);
      }
    }
  }

  // Only progressive files of components sampled as the frame have scans of one component.
  void PrepareUnitRow(const JpegEncoderComponent& component, std::uint32_t row) override {
    JpegEncoderComponent* c[3] = {nullptr, nullptr, nullptr};
    const auto id = static_cast<std::size_t>(&component - encoder.components.data());
    c[id - 1] = &encoder.components[id];
    ConvertColourRows(image, row * 8, 8, c[0], c[1], c[2]);
    encoder.components[id].BuildBandRow(row);
  }

  bool ReportsCounting() const override { return reported < reports.size(); }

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
    encoder.WriteFrameSegments(stream, frameMarker);
    if (frameMarker == kMarkerProgressiveFrame) return;  // no restart intervals
    const std::uint32_t interval = encoder.RestartIntervalOf(encoder.scans[0]);
    if (interval != 0) WriteRestartInterval(stream, static_cast<std::uint16_t>(interval));
  }

  JpegEncoder& encoder;
  JpegOutputStream& stream;
  const RasterImage& image;
  std::uint8_t frameMarker;
  std::uint32_t maxH;
  std::uint32_t maxV;
  std::uint32_t mcuRows;
  std::vector<Report> reports;
  std::size_t scanStart = 0;  // the first report of the scan's pass
  std::size_t reported = 0;
  std::uint32_t countedRows = 0;
};

}  // namespace Quorvante

#endif

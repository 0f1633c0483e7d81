// Coding a file MCU row by MCU row, without holding the data units of the whole image: the
// statistics half of a pass converts and transforms the image rows it needs, and the output
// half codes again the symbols a token store kept of them (jpegtokenstore.h, sequential files)
// or converts and transforms the rows again, which costs less than first touching the memory
// of every data unit. Used for a sequential file of one scan of all three components, and for
// a progressive file whose components are sampled as the frame and whose first scan is the DC
// of all three.
//
// The rows are made by RowWorkers: with several threads, worker threads convert and transform
// the rows ahead of the one coded, into a ring of bands, while the calling thread codes and
// reports.
//
// The progress reports keep their values and order: those of the conversion and transform
// passes are spread evenly over the first statistics half, ahead of its own, and the frame's
// segments are written where they would be, between the last of them and the first scan pass.
#ifndef QUORVANTE_JPEGMCUROWCODING_H
#define QUORVANTE_JPEGMCUROWCODING_H

#include <cstdint>
#include <memory>
#include <vector>

#include "Graphics/JPEGsource/jpegcolourconversion.h"
#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpegprogressmeter.h"
#include "Graphics/JPEGsource/jpegrowworkers.h"
#include "Graphics/JPEGsource/jpegscanloops.h"
#include "Graphics/JPEGsource/jpegsegments.h"
#include "Graphics/pixelrows.h"

namespace Quorvante {

class JpegEncoder::McuRowCoding final : public ScanPassRunner::McuRowSource {
 public:
  McuRowCoding(JpegEncoder& owner, JpegOutputStream& output, PixelRows& picture,
               std::uint8_t marker)
      : encoder(owner),
        stream(output),
        image(picture),
        frameMarker(marker),
        maxH(static_cast<std::uint32_t>(owner.maxHorizontalFrequency)),
        maxV(static_cast<std::uint32_t>(owner.maxVerticalFrequency)),
        mcuRows(static_cast<std::uint32_t>(owner.mcuRows)),
        threads(owner.WritingThreads(picture)),
        window(threads == 1 ? 1 : kRowsAheadPerThread * threads),
        pixelBuffers(picture, threads, 8 * maxV) {
    const auto width = static_cast<std::uint32_t>(image.Width());
    const auto height = static_cast<std::uint32_t>(image.Height());
    for (std::uint32_t id = 1; id <= 3; ++id) {
      encoder.components[id].AllocateBand(width, height, maxH, maxV, window);
    }
    // Each maker converts into planes of its own: those of the three components, one after
    // the other, each of the rows of one MCU row.
    columns = encoder.components[1].SampleColumns();
    planeBytes = std::size_t{8} * maxV * columns;
    planes.reset(new std::uint8_t[threads * 3 * planeBytes]);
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
  void StartMcuRows(std::uint32_t firstRow) override {
    rows.reset();  // the workers of the last half end before the next start
    firstMcuRow = firstRow;
    rows = std::make_unique<RowWorkers>(
        threads, mcuRows - firstRow, window, [this](std::uint32_t index, std::uint32_t maker) {
          const std::uint32_t mcuRow = firstMcuRow + index;
          std::uint8_t* plane[3] = {Plane(maker, 1), Plane(maker, 2), Plane(maker, 3)};
          ConvertColourRows(image, mcuRow * 8 * maxV, 8 * maxV, columns, plane[0], plane[1],
                            plane[2], pixelBuffers.For(maker));
          for (std::uint32_t id = 1; id <= 3; ++id) {
            if (frameMarker == kMarkerProgressiveFrame) {
              encoder.components[id].BuildBandDc(plane[id - 1], mcuRow);
            } else {
              encoder.components[id].BuildBand(plane[id - 1], mcuRow, maxH, maxV);
            }
          }
        });
  }

  void PrepareMcuRow(std::uint32_t mcuRow) override {
    rows->Take(mcuRow - firstMcuRow);
    for (std::uint32_t id = 1; id <= 3; ++id) encoder.components[id].ShowBand(mcuRow);
  }

  // Only progressive files of components sampled as the frame have scans of one component.
  void StartUnitRows(const JpegEncoderComponent& component) override {
    const auto id = static_cast<std::uint32_t>(&component - encoder.components.data());
    rows.reset();
    firstMcuRow = 0;
    rows = std::make_unique<RowWorkers>(
        threads, component.ScanRows(), window, [this, id](std::uint32_t row, std::uint32_t maker) {
          std::uint8_t* plane[3] = {nullptr, nullptr, nullptr};
          plane[id - 1] = Plane(maker, id);
          ConvertColourRows(image, row * 8, 8, columns, plane[0], plane[1], plane[2],
                            pixelBuffers.For(maker));
          encoder.components[id].BuildBandRow(plane[id - 1], row);
        });
  }

  void PrepareUnitRow(const JpegEncoderComponent& component, std::uint32_t row) override {
    rows->Take(row);
    const auto id = static_cast<std::size_t>(&component - encoder.components.data());
    encoder.components[id].ShowBand(row);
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

  // Enough to keep the workers busy while the caller codes a row.
  static constexpr std::uint32_t kRowsAheadPerThread = 2;

  std::uint8_t* Plane(std::uint32_t maker, std::uint32_t id) const {
    return planes.get() + (std::size_t{maker} * 3 + id - 1) * planeBytes;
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
  PixelRows& image;
  std::uint8_t frameMarker;
  std::uint32_t maxH;
  std::uint32_t maxV;
  std::uint32_t mcuRows;
  std::uint32_t threads;
  std::uint32_t window;  // MCU rows made ahead of the one coded, and the bands that hold them
  std::size_t columns = 0;
  std::size_t planeBytes = 0;
  std::unique_ptr<std::uint8_t[]> planes;
  PixelRowBuffers pixelBuffers;      // the rows each maker reads, where they are read
  std::uint32_t firstMcuRow = 0;     // the row the workers' first row stands for
  std::unique_ptr<RowWorkers> rows;  // declared after what its workers use, so it ends first
  std::vector<Report> reports;
  std::size_t scanStart = 0;  // the first report of the scan's pass
  std::size_t reported = 0;
  std::uint32_t countedRows = 0;
};

}  // namespace Quorvante

#endif

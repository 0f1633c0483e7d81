// The body of a progressive file: the scan table is swept again and again, each entry
// writing its next pass (first pass, then one refinement per sweep) until a sweep writes
// nothing. Progressive files have no restart intervals.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpegmcurowcoding.h"
#include "Graphics/JPEGsource/jpegprogressiveblocks.h"
#include "Graphics/JPEGsource/jpegscanloops.h"
#include "Graphics/largepages.h"
#include "Graphics/pixelrows.h"
#include "Graphics/rasterimage.h"

namespace Quorvante {

namespace {

ScanPass NextPassOf(const JpegScan& entry) {
  const bool dc = entry.spectralStart == 0;
  const bool first = entry.successiveApproximationHigh == 0;
  ScanPass pass;
  pass.kind = dc ? (first ? ScanPassKind::kDcFirst : ScanPassKind::kDcRefine)
                 : (first ? ScanPassKind::kAcFirst : ScanPassKind::kAcRefine);
  pass.spectralStart = static_cast<std::uint32_t>(entry.spectralStart);
  pass.spectralEnd = entry.spectralEnd;
  pass.approximationHigh = entry.successiveApproximationHigh;
  pass.approximationLow = entry.successiveApproximationLow;
  return pass;
}

// Codes pass with the block coder of its kind.
void RunPass(ScanPassRunner& runner, const ScanPass& pass) {
  const AcBand band{pass.spectralStart, pass.spectralEnd, pass.approximationLow};
  switch (pass.kind) {
    case ScanPassKind::kDcFirst:
      return runner.Run(pass, DcFirstBlockCoder{pass.approximationLow});
    case ScanPassKind::kDcRefine:
      return runner.Run(pass, DcRefineBlockCoder{pass.approximationLow});
    case ScanPassKind::kAcFirst:
      return runner.Run(pass, AcFirstBlockCoder(band));
    case ScanPassKind::kAcRefine:
      return runner.Run(pass, AcRefineBlockCoder(band));
    case ScanPassKind::kSequential:
      return;  // never a pass of a progressive file (NextPassOf)
  }
}

// Every row of a source, read once into a raster.
RasterImage ReadWhole(PixelRows& image) {
  RasterImage raster;
  raster.SetSizeUnfilled(image.Width(), image.Height());
  const auto width = static_cast<std::size_t>(image.Width());
  const auto height = static_cast<std::uint32_t>(image.Height());
  PreferLargePages(raster.Pixels(), width * height * sizeof(Pixel));
  constexpr std::uint32_t kRowsAtOnce = 16;  // read and widened while in the cache
  for (std::uint32_t first = 0; first < height; first += kRowsAtOnce) {
    const std::uint32_t count = std::min(kRowsAtOnce, height - first);
    Pixel* to = raster.Pixels() + first * width;
    const Pixel* rows = image.Rows(first, count, to);
    if (rows != to) std::memcpy(to, rows, count * width * sizeof(Pixel));
  }
  return raster;
}

}  // namespace

void JpegEncoder::WriteProgressiveBody(JpegOutputStream& stream, PixelRows& image) {
  if (CodesByMcuRows() && image.ReadsIntoBuffer()) {
    // Each pass converts the rows again: they are read once, not once a pass.
    const RasterImage raster = ReadWhole(image);
    RasterRows rows(raster);
    return CodeProgressiveScans(stream, rows);
  }
  CodeProgressiveScans(stream, image);
}

void JpegEncoder::CodeProgressiveScans(JpegOutputStream& stream, PixelRows& image) {
  ScanPassRunner runner = MakeScanPassRunner(stream);
  std::unique_ptr<McuRowCoding> coding;
  if (CodesByMcuRows()) {
    // The frame segments and the first pass's start come with the replayed reports.
    coding = std::make_unique<McuRowCoding>(*this, stream, image, kMarkerProgressiveFrame);
    runner.SetMcuRowSource(coding.get());
  } else {
    PrepareDataUnits(image);
    WriteFrameSegments(stream, kMarkerProgressiveFrame);
  }
  bool wrote;
  do {
    wrote = false;
    for (std::uint32_t i = 0; i < scanCount; ++i) {
      JpegScan& entry = scans[i];
      // Grayscale files code Y alone and skip entries without it.
      if (grayscale && (entry.componentMask & kScanMaskY) == 0) continue;
      if (entry.successiveApproximationLow < 0) continue;
      const std::uint32_t mask = grayscale ? kScanMaskY : entry.componentMask;
      if (runner.SelectComponents(components, mask) == 0) continue;
      if (coding == nullptr || !coding->ReportsCounting()) StartPass();
      RunPass(runner, NextPassOf(entry));
      entry.successiveApproximationHigh = entry.successiveApproximationLow;
      --entry.successiveApproximationLow;
      wrote = true;
    }
  } while (wrote);
}

}  // namespace Quorvante

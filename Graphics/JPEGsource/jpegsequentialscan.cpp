// The body of a sequential (baseline) file: one scan per entry of the plan, each a single
// pass over all coefficients. A file of one scan of all three components is coded MCU row by
// MCU row (jpegmcurowcoding.h).
#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpegmcurowcoding.h"
#include "Graphics/JPEGsource/jpegscanloops.h"
#include "Graphics/JPEGsource/jpegsequentialblocks.h"
#include "Graphics/JPEGsource/jpegtokenstore.h"
#include "Graphics/pixelrows.h"

namespace Quorvante {

void JpegEncoder::WriteSequentialBody(JpegOutputStream& stream, PixelRows& image) {
  if (CodesByMcuRows()) {
    McuRowCoding coding(*this, stream, image, kMarkerBaselineFrame);
    // The output half codes the rows this keeps instead of transforming them again.
    JpegTokenStore tokens(JpegTokenStore::ByteLimitFor(static_cast<std::uint32_t>(image.Width()),
                                                       static_cast<std::uint32_t>(image.Height()),
                                                       !image.ReadsIntoBuffer()));
    ScanPassRunner runner = MakeScanPassRunner(stream);
    runner.SetMcuRowSource(&coding);
    runner.SetTokenStore(&tokens);
    runner.SelectComponents(components, kScanMaskAll);
    runner.SetRestartInterval(RestartIntervalOf(scans[0]));
    // The frame and the passes' starts come with the reports.
    runner.Run(ScanPass{}, SequentialBlockCoder{});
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
    runner.Run(ScanPass{}, SequentialBlockCoder{});
  }
}

}  // namespace Quorvante

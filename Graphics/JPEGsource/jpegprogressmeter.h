// Progress of one encoder pass that advances in equal steps (image rows, rows of data units
// or of MCUs): whole percents from a fixed-point position with 8 fraction bits, so that the
// reports rise evenly whatever the number of steps.
#ifndef QUORVANTE_JPEGPROGRESSMETER_H
#define QUORVANTE_JPEGPROGRESSMETER_H

#include <cstdint>

#include "Graphics/JPEGsource/jpegencoder.h"

namespace Quorvante {

class ProgressMeter {
 public:
  // steps (at least 1) steps from fromPercent to fromPercent + spanPercent.
  ProgressMeter(JpegEncoder& encoder, std::uint32_t steps, std::uint32_t fromPercent = 0,
                std::uint32_t spanPercent = 100)
      : target(encoder),
        position(fromPercent << kFractionBits),
        step((spanPercent << kFractionBits) / steps),
        endPercent(fromPercent + spanPercent) {}

  // Reports the position after one more step.
  void Step() {
    position += step;
    target.ReportProgress(position >> kFractionBits);
  }
  // Reports the end of the span, which the steps may fall short of by rounding.
  void Finish() { target.ReportProgress(endPercent); }

 private:
  static constexpr std::uint32_t kFractionBits = 8;

  JpegEncoder& target;
  std::uint32_t position;
  std::uint32_t step;
  std::uint32_t endPercent;
};

}  // namespace Quorvante

#endif

// Progress of one encoder pass that advances in equal steps (image rows, rows of data units
// or of MCUs): whole percents from a fixed-point position with 8 fraction bits, so that the
// reports rise evenly whatever the number of steps.
#ifndef QUORVANTE_JPEGPROGRESSMETER_H
#define QUORVANTE_JPEGPROGRESSMETER_H

#include <cstdint>

#include "Graphics/JPEGsource/jpegprogresstarget.h"

namespace Quorvante {

// The values alone: steps (at least 1) steps from fromPercent to fromPercent + spanPercent.
class ProgressSteps {
 public:
  ProgressSteps(std::uint32_t steps, std::uint32_t fromPercent, std::uint32_t spanPercent)
      : position(fromPercent << kFractionBits),
        step((spanPercent << kFractionBits) / steps),
        endPercent(fromPercent + spanPercent) {}

  // The position after one more step.
  std::uint32_t Next() {
    position += step;
    return position >> kFractionBits;
  }
  // The end of the span, which the steps may fall short of by rounding.
  std::uint32_t End() const { return endPercent; }

 private:
  static constexpr std::uint32_t kFractionBits = 8;

  std::uint32_t position;
  std::uint32_t step;
  std::uint32_t endPercent;
};

// The values reported to the target (the encoder) as the pass goes.
class ProgressMeter {
 public:
  ProgressMeter(JpegProgressTarget& progress, std::uint32_t steps, std::uint32_t fromPercent = 0,
                std::uint32_t spanPercent = 100)
      : target(progress), values(steps, fromPercent, spanPercent) {}

  void Step() { target.ReportProgress(values.Next()); }
  void Finish() { target.ReportProgress(values.End()); }

 private:
  JpegProgressTarget& target;
  ProgressSteps values;
};

}  // namespace Quorvante

#endif

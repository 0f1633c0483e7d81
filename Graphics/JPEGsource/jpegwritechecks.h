// Every check that can refuse a write, each throwing JpegError with its message. The encoder
// runs them before a byte is written (and before a file is created), in the order they are
// declared here: the image size, the sampling with the scan plan, the restart intervals.
#ifndef QUORVANTE_JPEGWRITECHECKS_H
#define QUORVANTE_JPEGWRITECHECKS_H

#include <cstdint>
#include <functional>

#include "Graphics/JPEGsource/jpegscan.h"
#include "Graphics/JPEGsource/jpegscanplan.h"

namespace Quorvante {

// Frame sizes and restart intervals are 16-bit fields of the file.
constexpr std::uint32_t kMaxFrameSize = 65535;
constexpr std::uint64_t kMaxRestartInterval = 65535;

struct SamplingFrequencies {
  std::uint32_t horizontal = 1;
  std::uint32_t vertical = 1;
};

// An image without pixels has nothing to code ("Empty Image"); the frame stores its size in 16
// bits ("Image Too Large").
void CheckImageSize(std::int32_t width, std::int32_t height);

// Checks the plan for a write (sampling is Y, Cb, Cr) and returns the number of entries the
// write uses; sets spectralStart and the first pass (Ah 0, Al = successive approximation) of
// each progressive entry. The first failed check throws.
std::uint32_t ValidateScanPlan(ScanTable& scans, const SamplingFrequencies (&sampling)[3],
                               bool grayscale, bool progressive);

// The restart interval of a sequential scan in its MCUs, UINT32_MAX past kMaxRestartInterval.
using RestartIntervalFunction = std::function<std::uint32_t(const JpegScan& entry)>;

// Sequential files only: the restart interval of every entry the write codes (scanCount from
// ValidateScanPlan) fits its field ("Restart Interval Too Large").
void CheckRestartIntervals(const ScanTable& scans, std::uint32_t scanCount, bool grayscale,
                           const RestartIntervalFunction& intervalOf);

}  // namespace Quorvante

#endif

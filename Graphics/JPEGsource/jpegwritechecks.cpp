/*
 * Checks the parameters of a write before any data is coded, failing through ThrowJpegError with
 * fixed message texts. ValidateScanPlan first rejects sampling frequencies whose ratios are not
 * whole, then checks the plan of the selected mode and returns the number of scan entries in use;
 * for a progressive plan it also fills in each entry's spectral start and successive approximation
 * fields. The MCU size check and CheckRestartIntervals look only at the entries counted by that
 * returned number.
 */
#include "Graphics/JPEGsource/jpegwritechecks.h"

#include "Graphics/JPEGsource/jpegerror.h"

namespace Quorvante {

namespace {

// How the plan check names one component in its messages. The texts, capitals and the
// lower-case "cb" included, are as they have always read: callers match on them.
struct ComponentRules {
  std::uint32_t mask;
  const char* duplicateDc;
  const char* acBeforeDc;
  const char* overlap;
  const char* incomplete;
};

// Indexed by component in the order Y, Cb, Cr, which the loops below rely on to match each mask
// with its messages.
const ComponentRules kComponentRules[3] = {
    {kScanMaskY, "Duplicate Y Component Scan", "AC Scan specified before DC scan for Y Component",
     "Duplicate or overlapping spectral selection for Y Component",
     "Y Component not completely defined by scans"},
    {kScanMaskCb, "Duplicate Cb Component Scan",
     "AC Scan specified before DC scan for cb Component",
     "Duplicate or overlapping spectral selection for Cb Component",
     "Cb Component not completely defined by scans"},
    {kScanMaskCr, "Duplicate Cr Component Scan",
     "AC Scan specified before DC scan for Cr Component",
     "Duplicate or overlapping spectral selection for Cr Component",
     "Cr Component not completely defined by scans"},
};

void Fail(const char* text) {
  ThrowJpegError(text);
}

// Frequencies of 3 cannot share an MCU with 2 or 4: the ratios would not be whole.
void CheckFrameSampling(const SamplingFrequencies (&sampling)[3]) {
  // With horizontal frequencies 3 for Y and 2 for Cb, both h3 and h24 become true and the write
  // fails.
  bool h3 = false, h24 = false, v3 = false, v24 = false;
  for (const SamplingFrequencies& s : sampling) {
    h3 |= s.horizontal == 3;
    h24 |= s.horizontal == 2 || s.horizontal == 4;
    v3 |= s.vertical == 3;
    v24 |= s.vertical == 2 || s.vertical == 4;
  }
  if (h3 && h24) Fail("Fractional Horizontal Sampling");
  if (v3 && v24) Fail("Fractional Vertical Sampling");
}

// Walks the entries in order, keeping per component the last coefficient covered: a DC scan starts
// at 0, and each AC scan starts right after the previous band, so the bands are contiguous by
// construction. For example Y DC, then Y up to 5 (start 1), then Y up to 63 (start 6).
std::uint32_t ValidateProgressivePlan(ScanTable& scans, bool grayscale) {
  const int checkedComponents = grayscale ? 1 : 3;
  // Last coefficient covered so far per component; -1 = nothing yet. Grayscale files have
  // no chrominance to cover.
  std::int64_t last[3] = {-1, grayscale ? 63 : -1, grayscale ? 63 : -1};
  std::uint32_t scanCount = 0;
  // Stops once every component reaches 63 or the table ends; any later entries are not looked at.
  while (scanCount < kScanTableSize && !(last[0] == 63 && last[1] == 63 && last[2] == 63)) {
    JpegScan& entry = scans[scanCount];
    if (entry.componentMask == 0) Fail("Scan contains no components");
    if (entry.successiveApproximation > kMaxSuccessiveApproximation) {
      Fail("Successive Approximation too large");
    }
    // Every entry is set up as a first pass at the requested approximation, with no earlier pass
    // above it.
    entry.successiveApproximationLow = static_cast<std::int32_t>(entry.successiveApproximation);
    entry.successiveApproximationHigh = 0;
    // A grayscale file checks only Y, so Cb or Cr bits in its masks are ignored.
    for (int c = 0; c < checkedComponents; ++c) {
      const ComponentRules& rules = kComponentRules[c];
      if ((entry.componentMask & rules.mask) == 0) continue;
      if (entry.spectralEnd == 0) {
        if (last[c] != -1) Fail(rules.duplicateDc);
        entry.spectralStart = 0;
        last[c] = 0;
      } else {
        if (entry.componentMask != rules.mask) Fail("Multiple Components in AC Scan");
        if (last[c] == -1) Fail(rules.acBeforeDc);
        // A band must reach past the last one: after Y up to 5, a Y scan ending at 5 or below
        // fails.
        if (entry.spectralEnd <= last[c]) Fail(rules.overlap);
        entry.spectralStart = static_cast<std::int32_t>(last[c] + 1);
        last[c] = entry.spectralEnd;
      }
    }
    ++scanCount;
  }
  // Reached also when the table runs out before every band is complete.
  for (int c = 0; c < checkedComponents; ++c) {
    if (last[c] != 63) Fail(kComponentRules[c].incomplete);
  }
  return scanCount;
}

std::uint32_t ValidateSequentialPlan(const ScanTable& scans) {
  const std::uint32_t m0 = scans[0].componentMask;
  const std::uint32_t m1 = scans[1].componentMask;
  const std::uint32_t m2 = scans[2].componentMask;
  if ((m0 | m1 | m2) != kScanMaskAll) Fail("Not all components specified in scans");
  // With the union already equal to kScanMaskAll, the sum matches only if no bit appears in two
  // masks, for example Y|Cb and Cb|Cr fail here.
  if (m0 + m1 + m2 != kScanMaskAll) Fail("Component in more than one scan");
  // The count runs to the last non-zero entry, so an empty entry between two used ones is counted
  // and left for the writer to skip.
  return m2 != 0 ? 3 : m1 != 0 ? 2 : 1;
}

// An interleaved scan holds at most 10 data units per MCU; one component alone is not limited.
void CheckMcuSize(const ScanTable& scans, std::uint32_t scanCount,
                  const SamplingFrequencies (&sampling)[3]) {
  // Y at 2x2 with Cb and Cr at 1x1 gives 6 units and passes; all three at 2x2 gives 12 and fails.
  for (std::uint32_t i = 0; i < scanCount; ++i) {
    std::uint32_t units = 0;
    int count = 0;
    for (int c = 0; c < 3; ++c) {
      if ((scans[i].componentMask & kComponentRules[c].mask) == 0) continue;
      units += sampling[c].horizontal * sampling[c].vertical;
      ++count;
    }
    // "units ... exceeds" as the message has always read: callers match on it.
    if (units > 10 && count > 1) Fail("Data units in MCU exceeds 10");
  }
}

}  // namespace

void CheckImageSize(std::int32_t width, std::int32_t height) {
  // Zero or negative sizes fail before the casts below, so those casts see only positive values.
  if (width <= 0 || height <= 0) Fail("Empty Image");
  if (static_cast<std::uint32_t>(width) > kMaxFrameSize ||
      static_cast<std::uint32_t>(height) > kMaxFrameSize) {
    Fail("Image Too Large");
  }
}

std::uint32_t ValidateScanPlan(ScanTable& scans, const SamplingFrequencies (&sampling)[3],
                               bool grayscale, bool progressive) {
  if (!grayscale) CheckFrameSampling(sampling);
  std::uint32_t scanCount;
  if (progressive) {
    scanCount = ValidateProgressivePlan(scans, grayscale);
  } else {
    // A grayscale sequential write uses one scan whatever the table holds.
    scanCount = grayscale ? 1 : ValidateSequentialPlan(scans);
  }
  // Grayscale skips this check; its single component is not limited.
  if (!grayscale) CheckMcuSize(scans, scanCount, sampling);
  return scanCount;
}

void CheckRestartIntervals(const ScanTable& scans, std::uint32_t scanCount, bool grayscale,
                           const RestartIntervalFunction& intervalOf) {
  const std::uint32_t entries = grayscale ? 1 : scanCount;
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Entries with no components are skipped, as the sequential writer skips them; grayscale
    // checks only entry 0.
    if (!grayscale && scans[i].componentMask == 0) continue;
    if (intervalOf(scans[i]) > kMaxRestartInterval) Fail("Restart Interval Too Large");
  }
}

}  // namespace Quorvante

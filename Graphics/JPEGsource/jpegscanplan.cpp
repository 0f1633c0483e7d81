#include "Graphics/JPEGsource/jpegscanplan.h"

#include <cstddef>
#include <cstdint>

namespace Quorvante {

namespace {

struct PlanEntry {
  std::uint32_t componentMask;
  std::uint32_t spectralEnd;
  std::uint32_t successiveApproximation;
};

// All components in one scan.
const PlanEntry kSequentialPlan[] = {{kScanMaskAll, 0, 0}};
// The DC of all components together, then each component's AC band in a scan of its own.
const PlanEntry kProgressivePlan[] = {
    {kScanMaskAll, 0, 0}, {kScanMaskY, 63, 0}, {kScanMaskCb, 63, 0}, {kScanMaskCr, 63, 0}};

}  // namespace

void ResetScanPlan(ScanTable& scans, bool progressive) {
  scans.fill(JpegScan());
  std::size_t index = 0;
  auto load = [&](const PlanEntry& entry) {
    scans[index].componentMask = entry.componentMask;
    scans[index].spectralEnd = entry.spectralEnd;
    scans[index].successiveApproximation = entry.successiveApproximation;
    ++index;
  };
  if (progressive) {
    for (const PlanEntry& entry : kProgressivePlan) load(entry);
  } else {
    for (const PlanEntry& entry : kSequentialPlan) load(entry);
  }
}

}  // namespace Quorvante

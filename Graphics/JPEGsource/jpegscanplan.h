// Scan plans: the scan table and the default plans of the two modes. A caller's plan is checked
// for a write, which also derives each entry's first coefficient and first pass, by
// ValidateScanPlan (jpegwritechecks.h).
#ifndef QUORVANTE_JPEGSCANPLAN_H
#define QUORVANTE_JPEGSCANPLAN_H

#include <array>

#include "Graphics/JPEGsource/jpegscan.h"

namespace Quorvante {

using ScanTable = std::array<JpegScan, kScanTableSize>;

// Clears every entry and loads the default plan of the mode.
void ResetScanPlan(ScanTable& scans, bool progressive);

}  // namespace Quorvante

#endif

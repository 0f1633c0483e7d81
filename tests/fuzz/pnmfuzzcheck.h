// One PNM reader case per input: the input is the file. It is read twice, as a file whose
// length is known and as a pipe whose length is not; both must refuse it with a PnmError, or
// both give the same raster, whose size and pixels a separate reading of the header predicts.
// Nothing else may leave the reader, and no raster may hold more pixels than the input bytes.
#ifndef RASQET_TESTS_FUZZ_PNMFUZZCHECK_H
#define RASQET_TESTS_FUZZ_PNMFUZZCHECK_H

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"

namespace rasqet::fuzz {

// Throws CheckFailure, with a description of the case, when an expectation fails.
CaseOutcome CheckPnmReaderCase(const std::uint8_t* data, std::size_t size);

}  // namespace rasqet::fuzz

#endif

// One DXF reader case per input: the bytes are the file. Reading must either give a drawing
// whose every entity is usable by the host (a known type, finite points, a layer of the
// drawing) and can be drawn, or refuse the file with a message naming it and a line, leaving
// the host's drawing as it was.
#ifndef RASQET_TESTS_FUZZ_DXFFUZZCHECK_H
#define RASQET_TESTS_FUZZ_DXFFUZZCHECK_H

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"

namespace rasqet::fuzz {

// Throws CheckFailure, with a description of the case, when an expectation fails.
CaseOutcome CheckDxfReaderCase(const std::uint8_t* data, std::size_t size);

}  // namespace rasqet::fuzz

#endif

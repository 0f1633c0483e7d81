// libFuzzer entry for the stand-in host's DXF reader: a failed check aborts with its
// description, so the fuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

#include "dxffuzzcheck.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    rasqet::fuzz::CheckDxfReaderCase(data, size);
  } catch (const rasqet::fuzz::CheckFailure& failure) {
    std::fprintf(stderr, "DXF reader check failed: %s\n", failure.what());
    std::abort();
  }
  return 0;
}

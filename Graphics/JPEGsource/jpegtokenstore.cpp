#include "Graphics/JPEGsource/jpegtokenstore.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/largepages.h"

namespace Quorvante {

namespace {

// Room past the limit: the pieces stored when the store finds itself full still fit (so that
// the rows kept before them are whole), and so do the zeros after the last piece that a
// reader's four-byte load reaches.
constexpr std::size_t kTailBytes = 4;

}  // namespace

JpegTokenStore::AcWordsFunction JpegTokenStore::ChooseAcWords() {
#if QUORVANTE_AVX_PATHS
  if (UseAvx512Vbmi2()) return AcWordsAvx512;
#endif
  return nullptr;
}

JpegTokenStore::Writer::Writer(JpegTokenStore& owner) : store(&owner), acWords(ChooseAcWords()) {
  owner.rowEnds.clear();
  owner.buffer.reset(new (std::nothrow) std::uint8_t[owner.limit + kUnitWordsRoom + kTailBytes]);
  if (owner.buffer == nullptr) {  // nothing kept: every row is transformed again
    next = end = owner.spare;
    return;
  }
  // Filled from the front, as far as the pieces go: large pages take a fault per 2 MiB.
  PreferLargePages(owner.buffer.get(), owner.limit + kUnitWordsRoom + kTailBytes);
  next = owner.dataEnd = owner.buffer.get();
  end = next + owner.limit;
}

void JpegTokenStore::KeepRow(const std::uint8_t* rowEnd, const std::int32_t* rowPredictions,
                             std::uint32_t count) {
  rowEnds.push_back(static_cast<std::size_t>(rowEnd - buffer.get()));
  std::copy(rowPredictions, rowPredictions + count, predictions);
}

void JpegTokenStore::Writer::Finish() {
  if (store->buffer == nullptr) return;
  if (end != store->spare) store->dataEnd = next;
  // Zeros after the last piece, so that a reader's load past the end reads defined bytes (and
  // no more: the rest of the buffer is never touched, so it takes no memory).
  std::memset(store->dataEnd, 0, kTailBytes);
  next = end = store->spare;
}

}  // namespace Quorvante

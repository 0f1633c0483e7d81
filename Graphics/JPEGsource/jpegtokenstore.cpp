#include "Graphics/JPEGsource/jpegtokenstore.h"

#include <cstring>
#include <new>

#include "Graphics/largepages.h"

namespace Quorvante {

namespace {

// Room past the limit: the symbol stored when the store finds itself full still fits (so that
// the rows kept before it are whole), and so do the zeros after the last symbol that a
// reader's four-byte load reaches.
constexpr std::size_t kTailBytes = 4;
constexpr std::size_t kSlackBytes = 4 + kTailBytes;

}  // namespace

JpegTokenStore::Writer::Writer(JpegTokenStore& owner) : store(&owner) {
  owner.rows = 0;
  owner.buffer.reset(new (std::nothrow) std::uint8_t[owner.limit + kSlackBytes]);
  if (owner.buffer == nullptr) {  // nothing kept: every row is transformed again
    next = end = owner.spare;
    return;
  }
  // Filled from the front, as far as the symbols go: large pages take a fault per 2 MiB.
  PreferLargePages(owner.buffer.get(), owner.limit + kSlackBytes);
  next = owner.dataEnd = owner.buffer.get();
  end = next + owner.limit;
}

void JpegTokenStore::Writer::Finish() {
  if (store->buffer == nullptr) return;
  if (end != store->spare) store->dataEnd = next;
  // Zeros after the last symbol, so that a reader's load past the end reads defined bytes (and
  // no more: the rest of the buffer is never touched, so it takes no memory).
  std::memset(store->dataEnd, 0, kTailBytes);
  next = end = store->spare;
}

}  // namespace Quorvante

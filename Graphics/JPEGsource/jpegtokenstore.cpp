#include "Graphics/JPEGsource/jpegtokenstore.h"

#include <new>

#include "Graphics/graphicsexceptions.h"

namespace Quorvante {

namespace {

// Room past the limit: the word stored when the store finds itself full still fits (so that the
// rows kept before it are whole), and so do the zeros after the last byte that a reader's
// 8-byte load at the last code reaches.
constexpr std::size_t kTailBytes = 16;
constexpr std::size_t kSlackBytes = 8 + kTailBytes;

// Code lengths that follow the usual shape of the statistics, a compromise between line
// drawings (large DC steps, AC values of several bits) and photographs (small ones): DC
// categories up to 6 alike, longer beyond; AC symbols longer with their run and size, the end of
// block short. Symbols a baseline scan cannot have get the longest length, so that every symbol
// still has a code. (Their Kraft sums are 0.993 and 0.916.)
std::uint32_t DcLength(std::uint32_t size) {
  if (size <= 6) return 3;
  return size <= 10 ? size - 2 : JpegTokenStore::kMaxCodeLength;
}

std::uint32_t AcLength(std::uint32_t symbol) {
  const std::uint32_t run = symbol >> 4;
  const std::uint32_t size = symbol & 15;
  if (symbol == 0x00) return 3;
  if (symbol == 0xF0) return 9;
  if (size == 0 || size > 10) return JpegTokenStore::kMaxCodeLength;
  const std::uint32_t length = 1 + run + (5 * size + 2) / 4;
  return length < JpegTokenStore::kMaxCodeLength ? length : JpegTokenStore::kMaxCodeLength;
}

// Canonical codes for the lengths (shorter codes first, then by symbol) and the table that
// decodes them from the next kMaxCodeLength bits.
JpegTokenStore::Provisional MakeCode(std::uint32_t (*lengthOf)(std::uint32_t)) {
  constexpr std::uint32_t kMax = JpegTokenStore::kMaxCodeLength;
  JpegTokenStore::Provisional table{};
  std::uint32_t code = 0;
  for (std::uint32_t length = 1; length <= kMax; ++length) {
    for (std::uint32_t symbol = 0; symbol < 256; ++symbol) {
      if (lengthOf(symbol) != length) continue;
      // The lengths leave room for every code (their Kraft sum is below 1).
      QUORVANTE_ASSERT(code < (1u << length), "jpegtokenstore");
      table.codes[symbol] = static_cast<std::uint16_t>(code);
      table.lengths[symbol] = static_cast<std::uint8_t>(length);
      const std::uint32_t first = code << (kMax - length);
      for (std::uint32_t i = 0; i < (1u << (kMax - length)); ++i) {
        table.decode[first + i] =
            static_cast<std::uint16_t>(symbol << 8 | (length + (symbol & 15)));
      }
      ++code;
    }
    code <<= 1;
  }
  return table;
}

}  // namespace

const JpegTokenStore::Provisional& JpegTokenStore::Provisional::Dc() {
  static const Provisional table = MakeCode(DcLength);
  return table;
}

const JpegTokenStore::Provisional& JpegTokenStore::Provisional::Ac() {
  static const Provisional table = MakeCode(AcLength);
  return table;
}

JpegTokenStore::Writer::Writer(JpegTokenStore& owner) : store(&owner) {
  owner.rows = 0;
  owner.buffer.reset(new (std::nothrow) std::uint8_t[owner.limit + kSlackBytes]);
  if (owner.buffer == nullptr) {  // nothing kept: every row is transformed again
    full = true;
    next = end = dataEnd = owner.spare;
    return;
  }
  next = dataEnd = owner.buffer.get();
  end = next + owner.limit;
}

void JpegTokenStore::Writer::Finish() {
  // The last symbol stored the open byte at next already.
  if (!full) dataEnd = next + (held != 0 ? 1 : 0);
  // Zeros after the last byte, so that a reader's load past the end reads defined bytes (and
  // no more: the rest of the buffer is never touched, so it takes no memory).
  if (store->buffer != nullptr) std::memset(dataEnd, 0, kTailBytes);
  store->rows = rows;
  accumulator = 0;
  held = 0;
  full = true;
  next = end = store->spare;
}

}  // namespace Quorvante

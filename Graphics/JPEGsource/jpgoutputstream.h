// Bit-level output for entropy-coded JPEG data: Huffman codes and appended bits, most
// significant bit first, with a stuffed 0x00 after every 0xFF the coder completes.
//
// Between calls the byte being filled lives in the buffer at current, and bitPosition counts
// its free bit positions (8 for an empty byte). Free bits are 0, so the last byte of a
// segment is padded with 0-bits. The coding loops write through a BitWriter, which keeps up to
// 64 bits in a register and hands the stream whole bytes.
#ifndef QUORVANTE_JPGOUTPUTSTREAM_H
#define QUORVANTE_JPGOUTPUTSTREAM_H

#include <cstdint>
#include <cstring>

#include "Graphics/outputbytestream.h"

namespace Quorvante {

class JpegOutputStream : public virtual OutputByteStream {
 public:
  class BitWriter;

  // Writes the low count bits of bits, most significant first; 1 <= count <= 16, else
  // AssertionFailure and nothing is written.
  void OutputBits(std::int32_t bits, std::uint32_t count);

  // Ends bit mode; a partly filled byte stays in the output with its free bits 0.
  void ExitBitMode() {
    if (bitPosition != 8) NextByte();
    bitPosition = -1;
  }
};

// Takes over the stream's bit mode from construction until Store: the open byte's bits move
// into a 64-bit accumulator, and each Put stores it whole at the stream's position and moves
// past the bytes it completed (one store, no branch on the bits, when none of them is 0xFF and
// the buffer has room). Store gives back the stream's own state, so the bytes, the stuffing and
// the points where the buffer is flushed are those of OutputBits. A writer can be copied into a
// local variable for a loop, so that its state stays in registers, and copied back.
class JpegOutputStream::BitWriter {
 public:
  explicit BitWriter(JpegOutputStream& output) : stream(&output) { Load(); }

  // The most bytes the pieces of one data unit can take, stuffing included: 64 codes of up
  // to 16 bits, each with up to 16 appended bits, every byte 0xFF.
  static constexpr std::ptrdiff_t kUnitBytes = 2 * 64 * 4;

  // value holds count bits (0 to 32), right-aligned, nothing above them.
  void Put(std::uint32_t value, std::uint32_t count) {
    if (limit - current <= 8) return PutNearLimit(value, count);
    PutInRoom(value, count);
  }

  // True while the buffer has room for a data unit's pieces through PutInRoom.
  bool HasRoomForUnit() const { return limit - current > kUnitBytes + 8; }

  // As Put, where the caller knows that the buffer has room (HasRoomForUnit before the unit).
  void PutInRoom(std::uint32_t value, std::uint32_t count) {
    held += count;  // fewer than 8 before, so at most 39
    // Two shifts, so that none is by 64 when nothing is held.
    accumulator |= static_cast<std::uint64_t>(value) << (63 - held) << 1;
    // Only completed bytes can be 0xFF: the open one ends in 0-bits, and the rest are 0.
    if (HasByteFF(accumulator)) return PutBytes(held >> 3);
    const std::uint32_t whole = held >> 3;  // bytes completed
    const std::uint64_t bigEndian = __builtin_bswap64(accumulator);
    std::memcpy(current, &bigEndian, 8);
    current += whole;
    accumulator <<= 8 * whole;
    held &= 7;
  }

  // Leaves the bits held in the stream's open byte.
  void Store() {
    *current = static_cast<std::uint8_t>(accumulator >> 56);
    stream->current = current;
    stream->bitPosition = static_cast<std::int32_t>(8 - held);
    accumulator = 0;
    held = 0;
  }

  // Takes the stream's open byte back (after the stream was used directly).
  void Load() {
    current = stream->current;
    limit = stream->limit;
    held = 8 - static_cast<std::uint32_t>(stream->bitPosition);
    accumulator = static_cast<std::uint64_t>(*current) << 56;
  }

 private:
  static bool HasByteFF(std::uint64_t word) {
    const std::uint64_t inverse = ~word;  // a 0xFF byte is a zero byte here
    return ((inverse - 0x0101010101010101u) & ~inverse & 0x8080808080808080u) != 0;
  }

  void PutNearLimit(std::uint32_t value, std::uint32_t count) {
    held += count;
    accumulator |= static_cast<std::uint64_t>(value) << (63 - held) << 1;
    PutBytes(held >> 3);
  }

  // The completed bytes one by one through the stream, which stuffs and flushes.
  void PutBytes(std::uint32_t whole) {
    stream->current = current;
    for (; whole != 0; --whole) {
      const auto byte = static_cast<std::uint8_t>(accumulator >> 56);
      accumulator <<= 8;
      *stream->current = byte;
      stream->NextByte();
      if (byte == 0xFF) stream->NextByte();  // the stuffed 0x00
    }
    held &= 7;
    current = stream->current;
    limit = stream->limit;
    *current = static_cast<std::uint8_t>(accumulator >> 56);
  }

  JpegOutputStream* stream;
  std::uint8_t* current;  // the open byte, where the stream's position stands after Store
  std::uint8_t* limit;
  std::uint64_t accumulator = 0;  // the bits held, from the top bit down
  std::uint32_t held = 0;         // how many: fewer than 8 between calls
};

}  // namespace Quorvante

#endif

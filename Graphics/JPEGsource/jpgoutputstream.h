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
// into a 64-bit accumulator, and every 64 bits leave it as eight bytes at once (one store when
// none of them is 0xFF). Store gives back the stream's own state, so the bytes, the stuffing
// and the points where the buffer is flushed are those of OutputBits.
class JpegOutputStream::BitWriter {
 public:
  explicit BitWriter(JpegOutputStream& output) : stream(output) { Load(); }

  // value holds count bits (0 to 32), right-aligned, nothing above them.
  void Put(std::uint32_t value, std::uint32_t count) {
    if (count < freeBits) {
      accumulator = accumulator << count | value;
      freeBits -= count;
      return;
    }
    // Fill the word with the high bits of value and keep the rest. Bits of the accumulator
    // above its valid ones are shifted out before the next word is complete.
    const std::uint32_t rest = count - freeBits;
    EmitWord(accumulator << freeBits | static_cast<std::uint64_t>(value) >> rest);
    accumulator = value;
    freeBits = 64 - rest;
  }

  // Hands the whole bytes to the stream and leaves the remaining bits in its open byte.
  void Store() {
    std::uint32_t valid = 64 - freeBits;
    for (; valid >= 8; valid -= 8) EmitByte(static_cast<std::uint8_t>(accumulator >> (valid - 8)));
    const std::uint32_t open = static_cast<std::uint32_t>(accumulator) & ((1u << valid) - 1);
    *stream.current = static_cast<std::uint8_t>(open << (8 - valid));
    stream.bitPosition = static_cast<std::int32_t>(8 - valid);
    accumulator = 0;
    freeBits = 64;
  }

  // Takes the stream's open byte back (after the stream was used directly).
  void Load() {
    const std::uint32_t valid = 8 - static_cast<std::uint32_t>(stream.bitPosition);
    accumulator = *stream.current >> stream.bitPosition;
    freeBits = 64 - valid;
  }

 private:
  static bool HasByteFF(std::uint64_t word) {
    const std::uint64_t inverse = ~word;  // a 0xFF byte is a zero byte here
    return ((inverse - 0x0101010101010101u) & ~inverse & 0x8080808080808080u) != 0;
  }

  void EmitWord(std::uint64_t word) {
    if (!HasByteFF(word) && stream.limit - stream.current > 8) {
      const std::uint64_t bigEndian = __builtin_bswap64(word);
      std::memcpy(stream.current, &bigEndian, 8);
      stream.current += 8;
      return;
    }
    for (int shift = 56; shift >= 0; shift -= 8) {
      EmitByte(static_cast<std::uint8_t>(word >> shift));
    }
  }

  void EmitByte(std::uint8_t byte) {
    *stream.current = byte;
    stream.NextByte();
    if (byte == 0xFF) stream.NextByte();  // the stuffed 0x00
  }

  JpegOutputStream& stream;
  std::uint64_t accumulator = 0;
  std::uint32_t freeBits = 64;
};

}  // namespace Quorvante

#endif

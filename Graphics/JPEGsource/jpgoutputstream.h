// Bit-level output for entropy-coded JPEG data: Huffman codes and appended bits, most
// significant bit first, with a stuffed 0x00 after every 0xFF the coder completes.
//
// Between calls the byte being filled lives in the buffer at current, and bitPosition counts
// its free bit positions (8 for an empty byte). Free bits are 0, so the last byte of a
// segment is padded with 0-bits: on purpose, where ITU-T T.81 has 1-bits, since the encoder's
// files always have been padded so and decoders accept either. The coding loops write through a
// BitWriter, which keeps up to 64 bits in a register and hands the stream whole bytes.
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

  // Ends bit mode; a partly filled byte stays in the output with its free bits 0 (deliberately,
  // as above).
  void ExitBitMode() {
    if (bitPosition != 8) NextByte();
    bitPosition = -1;
  }
};

// Takes over the stream's bit mode from construction until Store: the open byte's bits move
// into a 64-bit accumulator, which takes pieces with a shift and an or, and goes to the buffer
// eight bytes at a time once full (one store when none of them is 0xFF and the buffer has
// room). Store gives back the stream's own state, so the bytes, the stuffing and the points
// where the buffer is flushed are those of OutputBits. A writer can be copied into a local
// variable for a loop, so that its state stays in registers, and copied back.
class JpegOutputStream::BitWriter {
 public:
  explicit BitWriter(JpegOutputStream& output) : stream(&output) { Load(); }

  // value holds count bits (0 to 32), right-aligned, nothing above them.
  void Put(std::uint32_t value, std::uint32_t count) {
    if (count < free) {
      accumulator = accumulator << count | value;
      free -= count;
      return;
    }
    // The piece's top bits fill the accumulator; the rest (0 to 31 bits) begin the next word.
    // Bits above them stay from the piece, and the next word's shifts push them out.
    const std::uint32_t rest = count - free;
    accumulator = accumulator << free | std::uint64_t{value} >> rest;
    PutWord();
    accumulator = value;
    free = 64 - rest;
  }

  // Hands the completed bytes to the stream and leaves the open byte's bits in it; the writer
  // goes on from there.
  void Store() {
    const std::uint32_t held = 64 - free;
    const std::uint32_t whole = held >> 3;
    const std::uint32_t open = held & 7;
    // The held bits at the top of the word.
    std::uint64_t word = held == 0 ? 0 : accumulator << (64 - held);
    stream->current = current;
    PutBytes(word, whole);
    word <<= 8 * whole;  // whole < 8
    *stream->current = static_cast<std::uint8_t>(word >> 56);
    stream->bitPosition = static_cast<std::int32_t>(8 - open);
    Load();
  }

  // Takes the stream's open byte back (after the stream was used directly).
  void Load() {
    current = stream->current;
    limit = stream->limit;
    const auto bitPosition = static_cast<std::uint32_t>(stream->bitPosition);
    accumulator = *current >> bitPosition;
    free = 64 - (8 - bitPosition);
  }

 private:
  static bool HasByteFF(std::uint64_t word) {
    const std::uint64_t inverse = ~word;  // a 0xFF byte is a zero byte here
    return ((inverse - 0x0101010101010101u) & ~inverse & 0x8080808080808080u) != 0;
  }

  // The full accumulator, high byte first.
  void PutWord() {
    if (!HasByteFF(accumulator) && limit - current > 8) {  // current stays below limit
      const std::uint64_t bigEndian = __builtin_bswap64(accumulator);
      std::memcpy(current, &bigEndian, 8);
      current += 8;
      return;
    }
    stream->current = current;
    PutBytes(accumulator, 8);
    current = stream->current;
    limit = stream->limit;
  }

  // The top count bytes of word one by one through the stream, which stuffs and flushes.
  void PutBytes(std::uint64_t word, std::uint32_t count) {
    for (; count != 0; --count) {
      const auto byte = static_cast<std::uint8_t>(word >> 56);
      word <<= 8;
      *stream->current = byte;
      stream->NextByte();
      if (byte == 0xFF) stream->NextByte();  // the stuffed 0x00
    }
  }

  JpegOutputStream* stream;
  std::uint8_t* current;  // where the accumulator's bytes go: the stream's open byte
  std::uint8_t* limit;
  std::uint64_t accumulator = 0;  // the bits held, in its low 64 - free bits
  std::uint32_t free = 64;        // 1 to 64 between calls
};

}  // namespace Quorvante

#endif

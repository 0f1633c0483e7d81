// The symbols of a sequential scan's statistics half, kept so that its output half codes them
// again with the scan's own tables instead of converting and transforming the image a second
// time. They are held as one bit stream of provisional Huffman codes (fixed ones, in which every
// symbol has a code of at most 12 bits), each followed by its appended bits: about the size of
// the file. The store takes no more than a set number of bytes; it keeps whole MCU rows from the
// first on, and the rows that did not fit are transformed again.
#ifndef QUORVANTE_JPEGTOKENSTORE_H
#define QUORVANTE_JPEGTOKENSTORE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Quorvante {

class JpegTokenStore {
 public:
  // The bytes a store may take for a picture of rasterBytes: an eighth, so that a write's peak
  // memory stays close to the raster's own.
  static std::size_t ByteLimitFor(std::size_t rasterBytes) { return rasterBytes / 8; }

  static constexpr std::uint32_t kMaxCodeLength = 12;

  // A fixed prefix code over all 256 symbols, and its decoding table indexed by the next 12
  // bits (entry: symbol, and code length times 256).
  struct Provisional {
    std::uint16_t codes[256];
    std::uint8_t lengths[256];
    std::uint16_t decode[1u << kMaxCodeLength];

    static const Provisional& Dc();
    static const Provisional& Ac();
  };

  // Takes no memory until the first symbol; a limit the system cannot give keeps nothing.
  explicit JpegTokenStore(std::size_t byteLimit) : limit(byteLimit) {}
  JpegTokenStore(const JpegTokenStore&) = delete;
  JpegTokenStore& operator=(const JpegTokenStore&) = delete;

  // Recording, in coding order. size is a DC difference category, symbol an AC symbol (run and
  // size); appended holds the low size (count) bits of the appended value.
  void RecordDc(std::uint32_t size, std::uint32_t appended) { Put(dcCodes, size, appended, size); }
  void RecordAc(std::uint32_t symbol, std::uint32_t appended, std::uint32_t count) {
    Put(acCodes, symbol, appended, count);
  }
  // Keeps the MCU row just recorded if all of it fit.
  void EndMcuRow() {
    if (!full) ++rows;
  }
  // Ends recording; afterwards the rows kept can be read.
  void Finish();

  // MCU rows kept whole, from the first.
  std::uint32_t Rows() const { return rows; }

  // Reads the symbols back in the order they were recorded.
  class Reader {
   public:
    explicit Reader(const JpegTokenStore& store) : next(store.buffer.get()) {}

    // A DC difference category and its appended bits.
    void ReadDc(std::uint32_t& size, std::uint32_t& appended) {
      Refill();
      std::uint32_t length;
      size = Decode(*dcCodes, length);
      appended = Take(length, size);
    }
    // An AC symbol and its appended bits (as many as its size, the low four bits).
    void ReadAc(std::uint32_t& symbol, std::uint32_t& appended) {
      Refill();
      std::uint32_t length;
      symbol = Decode(*acCodes, length);
      appended = Take(length, symbol & 15);
    }

   private:
    // Tops the buffer up to 56 bits or more, enough for a code and its appended bits (at most
    // 12 + 16), without a branch: the next eight bytes go in below the bits held, and next
    // moves past the whole bytes that fitted.
    void Refill() {
      std::uint64_t word;
      std::memcpy(&word, next, 8);
      bits |= __builtin_bswap64(word) >> held;
      next += (63 - held) >> 3;
      held |= 56;
    }
    std::uint32_t Decode(const Provisional& table, std::uint32_t& length) const {
      const std::uint16_t entry = table.decode[bits >> (64 - kMaxCodeLength)];
      length = entry >> 8;
      return entry & 0xFFu;
    }
    // The count bits after the code; both leave the buffer.
    std::uint32_t Take(std::uint32_t length, std::uint32_t count) {
      const std::uint64_t rest = bits << length;
      bits = rest << count;
      held -= length + count;
      // Two shifts, so that no shift is by 64 when count is 0.
      return static_cast<std::uint32_t>((rest >> 1) >> (63 - count));
    }

    const std::uint8_t* next;  // the first byte not yet in the buffer
    std::uint64_t bits = 0;    // the next bits, from the top bit down
    std::uint32_t held = 0;    // how many of them are valid
    const Provisional* dcCodes = &Provisional::Dc();
    const Provisional* acCodes = &Provisional::Ac();
  };

 private:
  void Put(const Provisional& table, std::uint32_t symbol, std::uint32_t appended,
           std::uint32_t count) {
    if (full) return;
    const std::uint32_t length = table.lengths[symbol];
    const std::uint32_t bits = length + count;  // at most 28
    const std::uint64_t value = static_cast<std::uint64_t>(table.codes[symbol]) << count | appended;
    if (bits < freeBits) {
      accumulator = accumulator << bits | value;
      freeBits -= bits;
      return;
    }
    const std::uint32_t rest = bits - freeBits;
    EmitWord(accumulator << freeBits | value >> rest);
    accumulator = value;  // bits above the rest leave with the next word
    freeBits = 64 - rest;
  }
  void EmitWord(std::uint64_t word);

  const Provisional& dcCodes = Provisional::Dc();
  const Provisional& acCodes = Provisional::Ac();
  std::size_t limit;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t used = 0;  // bytes written to buffer
  std::uint64_t accumulator = 0;
  std::uint32_t freeBits = 64;
  std::uint32_t rows = 0;
  bool full = false;
};

}  // namespace Quorvante

#endif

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
  // bits (entry: 256 times the symbol, plus the bits of its code and of its appended bits, as
  // many as the symbol's low four bits; in the low byte, a shift takes them without a mask).
  struct Provisional {
    std::uint16_t codes[256];
    std::uint8_t lengths[256];
    std::uint16_t decode[1u << kMaxCodeLength];

    static const Provisional& Dc();
    static const Provisional& Ac();
  };

  // Takes no memory until a writer starts; a limit the system cannot give keeps nothing.
  explicit JpegTokenStore(std::size_t byteLimit) : limit(byteLimit) {}
  JpegTokenStore(const JpegTokenStore&) = delete;
  JpegTokenStore& operator=(const JpegTokenStore&) = delete;

  // MCU rows kept whole, from the first.
  std::uint32_t Rows() const { return rows; }

  // Records the symbols of a statistics half in coding order. A value: a loop that copies it
  // into a local variable keeps its state in registers, then copies it back. Once the store is
  // full, words go to a spare one and no further row is kept.
  class Writer {
   public:
    explicit Writer(JpegTokenStore& store);

    // size is a DC difference category, symbol an AC symbol (run and size); appended holds the
    // low size (count) bits of the appended value.
    void RecordDc(std::uint32_t size, std::uint32_t appended) {
      Put(*dcCodes, size, appended, size);
    }
    void RecordAc(std::uint32_t symbol, std::uint32_t appended, std::uint32_t count) {
      Put(*acCodes, symbol, appended, count);
    }
    // Keeps the MCU row just recorded if all of it fit.
    void EndMcuRow() {
      if (!full) ++rows;
    }
    // Ends recording; afterwards the store's rows can be read.
    void Finish();

   private:
    // The code and its appended bits join the bits held at the top of the accumulator, which
    // is stored whole at next every time; next then moves past the bytes completed. No branch
    // depends on the bits, so none is mispredicted.
    void Put(const Provisional& table, std::uint32_t symbol, std::uint32_t appended,
             std::uint32_t count) {
      const std::uint64_t value =
          static_cast<std::uint64_t>(table.codes[symbol]) << count | appended;
      held += table.lengths[symbol] + count;  // at most 7 + 12 + 15
      accumulator |= value << (64 - held);
      const std::uint64_t bigEndian = __builtin_bswap64(accumulator);
      std::memcpy(next, &bigEndian, 8);
      const std::uint32_t whole = held >> 3;
      next += whole;
      accumulator <<= 8 * whole;
      held &= 7;
      if (next > end) Overflow();
    }
    // The store is full: the word just stored stays (in the buffer's slack), the row under way
    // is not kept, and the next words go to the spare one.
    void Overflow() {
      if (!full) dataEnd = next;
      full = true;
      next = end = store->spare;
    }

    JpegTokenStore* store;
    std::uint8_t* next;             // the byte the bits held belong to
    std::uint8_t* end;              // the store is full once next passes it
    std::uint8_t* dataEnd;          // the end of the bytes kept, once full
    std::uint64_t accumulator = 0;  // the bits held, from the top bit down
    std::uint32_t held = 0;         // how many: fewer than 8 between symbols
    std::uint32_t rows = 0;
    bool full = false;
    const Provisional* dcCodes = &Provisional::Dc();
    const Provisional* acCodes = &Provisional::Ac();
  };

  // Reads the symbols back in the order they were recorded.
  class Reader {
   public:
    explicit Reader(const JpegTokenStore& store) : next(store.buffer.get()) {}

    // A DC difference category and its appended bits.
    void ReadDc(std::uint32_t& size, std::uint32_t& appended) {
      Refill();
      size = Read(*dcCodes, appended);
    }
    // An AC symbol and its appended bits (as many as its size, the low four bits).
    void ReadAc(std::uint32_t& symbol, std::uint32_t& appended) {
      Refill();
      symbol = Read(*acCodes, appended);
    }
    // As ReadAc, right after another read: a refill leaves room for two symbols, so this one
    // needs none, and the next symbol's bits wait on no load.
    void ReadSecondAc(std::uint32_t& symbol, std::uint32_t& appended) {
      symbol = Read(*acCodes, appended);
    }

   private:
    // A symbol and its appended bits (as many as its low four bits: a DC category is at most
    // 11), which leave the buffer together. Only the table's load lies between one symbol's
    // bits and the next symbol's.
    std::uint32_t Read(const Provisional& table, std::uint32_t& appended) {
      const std::uint32_t entry = table.decode[bits >> (64 - kMaxCodeLength)];
      const std::uint32_t symbol = entry >> 8;
      const std::uint32_t taken = entry & 0xFFu;  // at least 1: every code has a bit
      appended = static_cast<std::uint32_t>(bits >> (64 - taken)) & ((1u << (symbol & 15)) - 1);
      bits <<= taken;
      held -= taken;
      return symbol;
    }
    // Tops the buffer up to 56 bits or more, enough for two codes with their appended bits
    // (each at most 12 + 15), without a branch: the next eight bytes go in below the bits held, and
    // next moves past the whole bytes that fitted.
    void Refill() {
      std::uint64_t word;
      std::memcpy(&word, next, 8);
      bits |= __builtin_bswap64(word) >> held;
      next += (63 - held) >> 3;
      held |= 56;
    }

    const std::uint8_t* next;  // the first byte not yet in the buffer
    std::uint64_t bits = 0;    // the next bits, from the top bit down
    std::uint32_t held = 0;    // how many of them are valid
    const Provisional* dcCodes = &Provisional::Dc();
    const Provisional* acCodes = &Provisional::Ac();
  };

 private:
  std::size_t limit;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::uint32_t rows = 0;
  std::uint8_t spare[8];  // where a full store's words go
};

}  // namespace Quorvante

#endif

// The symbols of a sequential scan's statistics half, kept so that its output half codes them
// again with the scan's own tables instead of converting and transforming the image a second
// time. Each symbol is one 16-bit word with its appended bits, or two words where it has more
// than seven: writing one is a store and reading one a load, with no code to build or take
// apart and no table between one symbol and the next. The store takes no more than a set number of
// bytes; it keeps whole MCU rows from the first on, and the rows that did not fit are
// transformed again.
#ifndef QUORVANTE_JPEGTOKENSTORE_H
#define QUORVANTE_JPEGTOKENSTORE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Quorvante {

class JpegTokenStore {
 public:
  // The bytes a store may take for a picture of width x height, so that a write's peak memory
  // stays under the raster's plus a quarter: an eighth of the raster's bytes beside a raster
  // that is held, as many as the raster's where the rows are read from a file and no raster is
  // made. Never more than half the address space.
  static std::size_t ByteLimitFor(std::uint32_t width, std::uint32_t height, bool rasterHeld) {
    const std::uint64_t rasterBytes = std::uint64_t{width} * height * 4;
    const std::uint64_t limit = rasterHeld ? rasterBytes / 8 : rasterBytes;
    const std::uint64_t most = SIZE_MAX / 2;
    return static_cast<std::size_t>(limit < most ? limit : most);
  }

  // Takes no memory until a writer starts; a limit the system cannot give keeps nothing.
  explicit JpegTokenStore(std::size_t byteLimit) : limit(byteLimit) {}
  JpegTokenStore(const JpegTokenStore&) = delete;
  JpegTokenStore& operator=(const JpegTokenStore&) = delete;

  // MCU rows kept whole, from the first.
  std::uint32_t Rows() const { return rows; }

  // What a reader gives in place of an AC symbol at the end of a data unit whose last
  // coefficient was coded: no symbol's low byte is 0 but an end of block's and this one's.
  static constexpr std::uint32_t kUnitEnd = 0x100;

  // Records the symbols of a statistics half in coding order. A value: a loop that copies it
  // into a local variable keeps its state in registers, then copies it back. Once the store is
  // full, words go to a spare one and no further row is kept.
  class Writer {
   public:
    explicit Writer(JpegTokenStore& store);

    // size is a DC difference category, symbol an AC symbol (run and size); appended holds the
    // low size (count) bits of the appended value.
    void RecordDc(std::uint32_t size, std::uint32_t appended) { Put(size, appended, size); }
    void RecordAc(std::uint32_t symbol, std::uint32_t appended, std::uint32_t count) {
      Put(symbol, appended, count);
    }
    // The end of a data unit whose last coefficient was coded, which no end of block marks.
    void RecordUnitEnd() { PutWords(kTwoWords | kUnitEnd, 4); }
    // Keeps the MCU row just recorded if all of it fit.
    void EndMcuRow() {
      if (end != store->spare) ++store->rows;
    }
    // Ends recording; afterwards the store's rows can be read.
    void Finish();

   private:
    // Both forms are stored as four bytes, without a branch; a short word's upper half is
    // overwritten by the next symbol.
    void Put(std::uint32_t symbol, std::uint32_t appended, std::uint32_t count) {
      const bool twoWords = count > kShortBits;
      PutWords(twoWords ? kTwoWords | symbol | appended << 16 : symbol << kShortBits | appended,
               twoWords ? 4 : 2);
    }
    void PutWords(std::uint32_t words, std::uint32_t bytes) {
      StoreLittle32(next, words);
      next += bytes;
      if (next > end) Overflow();
    }
    // The store is full: the symbol just stored stays (in the buffer's slack), the row under
    // way is not kept, and the next words go to the spare ones.
    void Overflow() {
      if (end != store->spare) store->dataEnd = next;
      next = end = store->spare;
    }

    // Only what every symbol needs, so that a coding loop keeps it in registers; the rest is
    // the store's.
    JpegTokenStore* store;
    std::uint8_t* next;  // where the next symbol goes
    std::uint8_t* end;   // the store is full once next passes it; the spare words once full
  };

  // Reads the symbols back in the order they were recorded.
  class Reader {
   public:
    explicit Reader(const JpegTokenStore& store) : next(store.buffer.get()) {}

    // A DC difference category and its appended bits.
    void ReadDc(std::uint32_t& size, std::uint32_t& appended) { size = Read(appended); }
    // An AC symbol and its appended bits (as many as its size, the low four bits), or kUnitEnd.
    void ReadAc(std::uint32_t& symbol, std::uint32_t& appended) { symbol = Read(appended); }

   private:
    std::uint32_t Read(std::uint32_t& appended) {
      const std::uint32_t word = LoadLittle32(next);
      const bool twoWords = (word & kTwoWords) != 0;
      next += twoWords ? 4 : 2;
      appended = twoWords ? word >> 16 : word & ((1u << kShortBits) - 1);
      return twoWords ? word & 0x1FFu : (word >> kShortBits) & 0xFFu;
    }

    const std::uint8_t* next;  // the next symbol's first word
  };

 private:
  // A symbol with at most this many appended bits takes one word: the symbol above the bits.
  static constexpr std::uint32_t kShortBits = 7;
  // The first of two words: this flag and the symbol (or kUnitEnd); the second: the appended
  // bits.
  static constexpr std::uint32_t kTwoWords = 0x8000;

  // In one byte order on every host: a plain copy where it is the host's own.
  static void StoreLittle32(std::uint8_t* to, std::uint32_t value) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(to, &value, 4);
#else
    for (int i = 0; i < 4; ++i) to[i] = static_cast<std::uint8_t>(value >> (8 * i));
#endif
  }
  static std::uint32_t LoadLittle32(const std::uint8_t* from) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint32_t value;
    std::memcpy(&value, from, 4);
    return value;
#else
    return std::uint32_t{from[0]} | std::uint32_t{from[1]} << 8 | std::uint32_t{from[2]} << 16 |
           std::uint32_t{from[3]} << 24;
#endif
  }

  std::size_t limit;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::uint32_t rows = 0;
  std::uint8_t* dataEnd = nullptr;  // the end of the symbols written to the buffer
  std::uint8_t spare[8];            // where a full store's symbols go
};

}  // namespace Quorvante

#endif

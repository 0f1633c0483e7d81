// The symbols of a sequential scan's statistics half, kept so that its output half codes them
// again with the scan's own tables instead of converting and transforming the image a second
// time. Each symbol is kept as a piece: the symbol with the number of its table (so that the
// output half codes a whole row in one loop, with no data units and no tables to switch), and
// its appended bits. A piece is one 16-bit word, or two words where it has more than five
// appended bits: writing one is a store and reading one a load. The store takes no more than a
// set number of bytes; it keeps whole MCU rows from the first on, and the rows that did not
// fit are transformed again.
#ifndef QUORVANTE_JPEGTOKENSTORE_H
#define QUORVANTE_JPEGTOKENSTORE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Graphics/JPEGsource/jpegcpu.h"

namespace Quorvante {

class JpegTokenStore {
  // A maker of the AC pieces of a data unit at once (AcWordsAvx512).
  using AcWordsFunction = std::uint32_t (*)(const std::int16_t* unit, std::uint32_t acTable,
                                            std::uint8_t* to);

 public:
  // What Writer::RecordAcUnit gives where a unit needs symbol-by-symbol recording.
  static constexpr std::uint32_t kNotShortWords = UINT32_MAX;
  // The bytes a unit's AC pieces made at once may take: 63 words and an end of block.
  static constexpr std::size_t kUnitWordsRoom = 128;
#if QUORVANTE_AVX_PATHS
  // The wide maker of a unit's AC pieces that RecordAcUnit uses where UseAvx512Vbmi2 allows
  // (public for the tests that compare it with symbol-by-symbol recording): writes their short
  // words at to (which has room for kUnitWordsRoom bytes) and returns their number, or
  // kNotShortWords.
  static std::uint32_t AcWordsAvx512(const std::int16_t* unit, std::uint32_t acTable,
                                     std::uint8_t* to);
#endif
  // The symbol of word k of the words that start at words, all short words of AC pieces.
  static std::uint32_t AcWordSymbol(const std::uint8_t* words, std::uint32_t k) {
    return LoadLittle16(words + 2 * k) >> kShortBits & 0xFFu;
  }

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
  std::uint32_t Rows() const {
    return static_cast<std::uint32_t>(rowEnds.size());
  }

  // The DC predictions of the scan's components (in scan order) after the last row kept: where
  // the rows that were not kept go on from.
  const std::int32_t* PredictionsAfterKeptRows() const {
    return predictions;
  }

  // Tables 0 to 3: the first DC and AC tables, then the second ones; a piece is its table's
  // number times 256 plus its symbol.
  static constexpr std::uint32_t kPieces = 4 * 256;
  static constexpr std::uint32_t Piece(std::uint32_t table, std::uint32_t symbol) {
    return table << 8 | symbol;
  }

  // Records the pieces of a statistics half in coding order. A value: a loop that copies it into
  // a local variable keeps its state in registers, then copies it back. Once the store is full,
  // words go to a spare one and no further row is kept.
  class Writer {
   public:
    explicit Writer(JpegTokenStore& store);

    // The pieces of the AC coefficients of a sequential data unit (64 in zigzag order) with
    // table acTable, end of block included, made at once where the processor can
    // (AcWordsAvx512). Returns the number of words recorded; until the next piece is recorded,
    // their symbols are AcWordSymbol of the words from where Next was. kNotShortWords, with
    // nothing recorded, where the unit needs symbol-by-symbol recording: a run of 16 zeros or
    // more, or more than five appended bits.
    std::uint32_t RecordAcUnit(const std::int16_t* unit, std::uint32_t acTable) {
      if (acWords == nullptr) return kNotShortWords;
      const std::uint32_t words = acWords(unit, acTable, next);
      if (words == kNotShortWords) return kNotShortWords;
      next += 2 * words;
      if (next > end) Overflow();
      return words;
    }
    // Where the next piece goes.
    const std::uint8_t* Next() const { return next; }
    // piece is Piece(table, symbol) for a DC difference category or an AC symbol (run and
    // size); appended holds the low count bits of the appended value.
    void Record(std::uint32_t piece, std::uint32_t appended, std::uint32_t count) {
      // Both forms are stored as four bytes, without a branch; a short word's upper half is
      // overwritten by the next piece.
      const bool twoWords = count > kShortBits;
      StoreLittle32(next,
                    twoWords ? kTwoWords | piece | appended << 16 : piece << kShortBits | appended);
      next += twoWords ? 4 : 2;
      if (next > end) Overflow();
    }
    // Keeps the MCU row just recorded if all of it fit, with the DC predictions of the scan's
    // components after it (count of them). Only the store is passed on, so that the writer's
    // own state can stay in registers.
    void EndMcuRow(const std::int32_t* rowPredictions, std::uint32_t count) {
      if (end != store->spare) store->KeepRow(next, rowPredictions, count);
    }
    // Ends recording; afterwards the store's rows can be read.
    void Finish();

   private:
    // The store is full: the piece just stored stays (in the buffer's slack), the row under
    // way is not kept, and the next words go to the spare ones.
    void Overflow() {
      if (end != store->spare) store->dataEnd = next;
      next = end = store->spare;
    }

    // Only what every piece needs, so that a coding loop keeps it in registers; the rest is the
    // store's.
    JpegTokenStore* store;
    std::uint8_t* next;       // where the next piece goes
    std::uint8_t* end;        // the store is full once next passes it; the spare words once full
    AcWordsFunction acWords;  // null where no wide path runs
  };

  // Reads the kept rows back in order.
  class Reader {
   public:
    explicit Reader(const JpegTokenStore& store) : owner(&store), next(store.buffer.get()) {}

    // Calls use(piece, appended) for each piece of the next kept row, in order.
    template <class Use>
    void ReadRow(Use&& use) {
      const std::uint8_t* p = next;
      const std::uint8_t* rowEnd = owner->buffer.get() + owner->rowEnds[row++];
      while (p < rowEnd) {
        const std::uint32_t word = LoadLittle32(p);
        // A branch rather than arithmetic on the flag: the next piece's address then comes from
        // the prediction, not from this load.
        if ((word & kTwoWords) == 0) {
          p += 2;
          use(word >> kShortBits & (kPieces - 1), word & ((1u << kShortBits) - 1));
        } else {
          p += 4;
          use(word & (kPieces - 1), word >> 16);
        }
      }
      next = p;
    }

   private:
    const JpegTokenStore* owner;
    const std::uint8_t* next;  // the next piece's first word
    std::uint32_t row = 0;
  };

 private:
  static AcWordsFunction ChooseAcWords();

  void KeepRow(const std::uint8_t* rowEnd, const std::int32_t* rowPredictions, std::uint32_t count);

  // A piece with at most this many appended bits takes one word: the piece above the bits.
  static constexpr std::uint32_t kShortBits = 5;
  // The first of two words: this flag and the piece; the second: the appended bits.
  static constexpr std::uint32_t kTwoWords = 0x8000;

  // In one byte order on every host: a plain copy where it is the host's own.
  static void StoreLittle32(std::uint8_t* to, std::uint32_t value) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(to, &value, 4);
#else
    for (int i = 0; i < 4; ++i) to[i] = static_cast<std::uint8_t>(value >> (8 * i));
#endif
  }
  static std::uint32_t LoadLittle16(const std::uint8_t* from) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint16_t value;
    std::memcpy(&value, from, 2);
    return value;
#else
    return std::uint32_t{from[0]} | std::uint32_t{from[1]} << 8;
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
  std::vector<std::size_t> rowEnds;    // where each kept row's pieces end in the buffer
  std::int32_t predictions[3] = {};    // after the last kept row
  std::uint8_t* dataEnd = nullptr;     // the end of the pieces written to the buffer
  std::uint8_t spare[kUnitWordsRoom];  // where a full store's pieces go
};

}  // namespace Quorvante

#endif

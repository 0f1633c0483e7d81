// What every block coder shares: a component as a scan pass codes it, the value helpers and
// the two kinds of symbol handlers. A block coder (jpegsequentialblocks.h,
// jpegprogressiveblocks.h) has Code(component, row, column, handlers), which codes one data
// unit, and CloseRun(component, handlers), which codes an end-of-band run left open (only
// progressive AC passes have runs). A statistics pass codes through CountingHandlers, the
// output pass through WritingHandlers with the tables built from those counts, so both passes
// run the same coder.
#ifndef QUORVANTE_JPEGBLOCKCODING_H
#define QUORVANTE_JPEGBLOCKCODING_H

#include <emmintrin.h>

#include <cstdint>

#include "Graphics/JPEGsource/jpegsegments.h"
#include "Graphics/JPEGsource/jpegtokenstore.h"
#include "Graphics/JPEGsource/jpgencodercomponent.h"
#include "Graphics/JPEGsource/jpghuffmantable.h"
#include "Graphics/JPEGsource/jpgoutputstream.h"
#include "Graphics/graphicsexceptions.h"

// Every build has SSE2: x86-64 always, and the 32-bit builds are compiled with -msse2 so that
// their doubles round as the 64-bit build's do.
#if !defined(__SSE2__)
#error "the JPEG encoder needs SSE2 (compile 32-bit x86 with -msse2 -mfpmath=sse)"
#endif

namespace Quorvante {

// A component as one scan pass codes it: its data units, its tables and its DC prediction.
// dcPiece and acPiece are JpegTokenStore::Piece of its tables' numbers and symbol 0.
struct ScanComponent {
  const JpegEncoderComponent* component = nullptr;
  std::uint8_t identifier = 0;
  JpegHuffmanTable* dcTable = nullptr;
  JpegHuffmanTable* acTable = nullptr;
  std::int32_t lastDcValue = 0;
  std::uint32_t dcPiece = 0;
  std::uint32_t acPiece = 0;
};

// Number of significant bits of |value|: 0 for 0, 1 for +-1, 2 for +-2 and +-3, ... Without a
// branch (DC differences of photos are 0 or not, and of either sign, at random): the bit length
// of m is the position of the top bit of 2m + 1.
inline std::uint32_t ValueSize(std::int32_t value) {
  const std::uint32_t magnitude =
      static_cast<std::uint32_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
  return 31 - static_cast<std::uint32_t>(__builtin_clz(2 * magnitude + 1));
}

// ValueSize of a value known not to be 0.
inline std::uint32_t NonZeroValueSize(std::int32_t value) {
  const std::uint32_t magnitude =
      static_cast<std::uint32_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
  return 32 - static_cast<std::uint32_t>(__builtin_clz(magnitude));
}

// The appended bits of a value: the value itself when positive, value - 1 (the one's
// complement of the magnitude in the low bits) when negative; the sign bit takes the one off.
inline std::int32_t ValueBits(std::int32_t value) {
  return value - static_cast<std::int32_t>(static_cast<std::uint32_t>(value) >> 31);
}

// The low count bits of bits.
inline std::uint32_t LowBits(std::int32_t bits, std::uint32_t count) {
  return static_cast<std::uint32_t>(bits) & ((1u << count) - 1);
}

// Bit k set when coefficient k of a data unit (zigzag order) is not 0 after dividing by
// 2^al: the coding loops jump from one such coefficient to the next instead of testing all.
inline std::uint64_t NonZeroMask(const std::int16_t* unit, std::int32_t al) {
  const __m128i threshold = _mm_set1_epi16(static_cast<std::int16_t>((1 << al) - 1));
  const __m128i zero = _mm_setzero_si128();
  std::uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i* p = reinterpret_cast<const __m128i*>(unit + 16 * part);
    __m128i a = _mm_loadu_si128(p);
    __m128i b = _mm_loadu_si128(p + 1);
    a = _mm_max_epi16(a, _mm_sub_epi16(zero, a));  // magnitudes
    b = _mm_max_epi16(b, _mm_sub_epi16(zero, b));
    const __m128i big =
        _mm_packs_epi16(_mm_cmpgt_epi16(a, threshold), _mm_cmpgt_epi16(b, threshold));
    mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(big)))
            << (16 * part);
  }
  return mask;
}

inline std::uint32_t LowestBit(std::uint64_t mask) {
  return static_cast<std::uint32_t>(__builtin_ctzll(mask));
}

// Symbol handlers. Dc codes a DC difference category with its appended bits; Ac codes an AC
// symbol with its appended bits, or, for symbol -1, raw bits without a code; AcUnit codes all
// AC coefficients of a sequential data unit at once where the handlers can, else returns false
// and the coder goes symbol by symbol. RestartPoint closes the entropy-coded data and writes
// marker RSTn in the output pass; McuRowDone ends a row of MCUs of the scan's components (count
// of them); Finish hands the output pass's last bits to the stream. Handlers are values: the
// coding loops work on a local copy, whose state the compiler keeps in registers (the output's
// byte stores could otherwise reach it), and copy it back.
struct CountingHandlers {
  static constexpr bool kOutputPass = false;
  void Dc(ScanComponent& c, std::uint32_t size, std::int32_t) { c.dcTable->CountSymbol(size); }
  void Ac(ScanComponent& c, std::int32_t symbol, std::int32_t, std::uint32_t) {
    if (symbol >= 0) c.acTable->CountSymbol(static_cast<std::uint32_t>(symbol));
  }
  bool AcUnit(ScanComponent&, const std::int16_t*) { return false; }
  void RestartPoint(std::uint32_t) {}
  void McuRowDone(const ScanComponent*, std::uint32_t) {}
  void Finish() {}
};

// Counts as CountingHandlers do and keeps the symbols in a token store, for sequential passes
// of several components coded by MCU rows (which code no raw bits).
class RecordingHandlers : public CountingHandlers {
 public:
  explicit RecordingHandlers(JpegTokenStore& store) : tokens(store) {}
  void Dc(ScanComponent& c, std::uint32_t size, std::int32_t bits) {
    CountingHandlers::Dc(c, size, bits);
    tokens.Record(c.dcPiece | size, LowBits(bits, size), size);
  }
  void Ac(ScanComponent& c, std::int32_t symbol, std::int32_t bits, std::uint32_t count) {
    CountingHandlers::Ac(c, symbol, bits, count);
    tokens.Record(c.acPiece | static_cast<std::uint32_t>(symbol), LowBits(bits, count), count);
  }
  // At once where the token store can.
  bool AcUnit(ScanComponent& c, const std::int16_t* unit) {
    const std::uint8_t* words = tokens.Next();
    const std::uint32_t count = tokens.RecordAcUnit(unit, c.acPiece >> 8);
    if (count == JpegTokenStore::kNotShortWords) return false;
    c.acTable->CountSymbols(
        count, [words](std::uint32_t k) { return JpegTokenStore::AcWordSymbol(words, k); });
    return true;
  }
  void McuRowDone(const ScanComponent* components, std::uint32_t count) {
    std::int32_t predictions[3];
    for (std::uint32_t i = 0; i < count; ++i) predictions[i] = components[i].lastDcValue;
    tokens.EndMcuRow(predictions, count);
  }
  void Finish() { tokens.Finish(); }

 private:
  JpegTokenStore::Writer tokens;
};

// The codes of every piece a token store holds, in one place: JpegHuffmanTable's shiftedCodes
// and pieceLengths of the four tables, by piece.
struct TokenPieceCodes {
  explicit TokenPieceCodes(const JpegHuffmanTable* const (&tables)[4]) {
    for (std::uint32_t t = 0; t < 4; ++t) {
      for (std::uint32_t symbol = 0; symbol < 256; ++symbol) {
        shiftedCodes[JpegTokenStore::Piece(t, symbol)] = tables[t]->shiftedCodes[symbol];
        lengths[JpegTokenStore::Piece(t, symbol)] = tables[t]->pieceLengths[symbol];
      }
    }
  }
  std::uint32_t shiftedCodes[JpegTokenStore::kPieces];
  std::uint8_t lengths[JpegTokenStore::kPieces];
};

class WritingHandlers {
 public:
  static constexpr bool kOutputPass = true;
  explicit WritingHandlers(JpegOutputStream& output) : stream(&output), writer(output) {}

  void Dc(ScanComponent& c, std::uint32_t size, std::int32_t bits) {
    PutSizedCode(*c.dcTable, size, LowBits(bits, size));
  }
  void Ac(ScanComponent& c, std::int32_t symbol, std::int32_t bits, std::uint32_t count) {
    if (symbol >= 0) {
      PutCode(*c.acTable, static_cast<std::uint32_t>(symbol), LowBits(bits, count), count);
    } else {
      writer.Put(LowBits(bits, count), count);
    }
  }
  bool AcUnit(ScanComponent&, const std::int16_t*) { return false; }
  void RestartPoint(std::uint32_t marker) {
    writer.Store();
    stream->ExitBitMode();
    WriteRestartMarker(*stream, marker);
    stream->EnterBitMode(8);
    writer.Load();
  }
  void McuRowDone(const ScanComponent*, std::uint32_t) {}
  void Finish() { writer.Store(); }

  // The symbol's code followed by count appended bits, in one piece of at most 32 bits.
  void PutCode(const JpegHuffmanTable& table, std::uint32_t symbol, std::uint32_t appended,
               std::uint32_t count) {
    std::uint16_t code;
    std::uint8_t length;
    table.Lookup(static_cast<std::uint8_t>(symbol), code, length);
    // The statistics pass counted every symbol the output pass codes.
    QUORVANTE_ASSERT(length != 0, "jpeg\\jpghuffmantable");
    writer.Put(static_cast<std::uint32_t>(code) << count | appended, length + count);
  }
  // PutCode for a symbol whose appended bits number its low four bits.
  void PutSizedCode(const JpegHuffmanTable& table, std::uint32_t symbol, std::uint32_t appended) {
    const std::uint32_t length = table.pieceLengths[symbol & 0xFF];
    QUORVANTE_ASSERT(length != 0, "jpeg\\jpghuffmantable");
    writer.Put(table.shiftedCodes[symbol & 0xFF] | appended, length);
  }

  // The pieces of the token store's next kept row, each through its own table.
  void PutKeptRow(JpegTokenStore::Reader& tokens, const TokenPieceCodes& codes) {
    tokens.ReadRow([&](std::uint32_t piece, std::uint32_t appended) {
      const std::uint32_t length = codes.lengths[piece];
      QUORVANTE_ASSERT(length != 0, "jpeg\\jpghuffmantable");
      writer.Put(codes.shiftedCodes[piece] | appended, length);
    });
  }

 private:
  JpegOutputStream* stream;
  JpegOutputStream::BitWriter writer;
};

}  // namespace Quorvante

#endif

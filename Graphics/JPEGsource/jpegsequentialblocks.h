// The block coder of sequential (baseline) scans: each data unit whole, its DC coefficient as
// a difference from the previous one, then its AC coefficients as runs of zeros and values.
#ifndef QUORVANTE_JPEGSEQUENTIALBLOCKS_H
#define QUORVANTE_JPEGSEQUENTIALBLOCKS_H

#include <cstdint>

#include "Graphics/JPEGsource/jpegblockcoding.h"

namespace Quorvante {

struct SequentialBlockCoder {
  template <class Handlers>
  void Code(ScanComponent& component, std::uint32_t row, std::uint32_t column, Handlers& handlers) {
    // A copy for the block, which the compiler keeps in registers (the stores of the symbols
    // could otherwise reach the addresses of its tables).
    ScanComponent c = component;
    const std::int16_t* unit = c.component->DataUnit(row, column);
    const std::int32_t diff = unit[0] - c.lastDcValue;
    c.lastDcValue = unit[0];
    handlers.Dc(c, ValueSize(diff), ValueBits(diff));

    // Each non-zero coefficient is coded with the run of zeros before it; a zero run that
    // reaches the end is one end of block, never a series of 0xF0. The mask's bit 0 stands for
    // the coefficient after the last one coded, so its lowest set bit is the next run.
    std::uint64_t mask = NonZeroMask(unit, 0) >> 1;
    const std::int16_t* next = unit + 1;
    while (mask != 0) {
      std::uint32_t run = LowestBit(mask);
      mask = mask >> run >> 1;
      next += run;
      const std::int32_t value = *next++;
      for (; run >= 16; run -= 16) handlers.Ac(c, 0xF0, 0, 0);
      const std::uint32_t size = NonZeroValueSize(value);
      handlers.Ac(c, static_cast<std::int32_t>(run * 16 + size), ValueBits(value), size);
    }
    if (next != unit + 64) {
      handlers.Ac(c, 0x00, 0, 0);
    } else {
      handlers.UnitEndsWithoutEob();
    }
    component.lastDcValue = c.lastDcValue;
  }
  template <class Handlers>
  void CloseRun(ScanComponent&, Handlers&) {}
};

// Codes again the symbols that a statistics half kept in a token store, block by block in the
// order they were kept: the output half of a pass whose data units are not made a second time.
struct ReplayBlockCoder {
  JpegTokenStore::Reader* tokens;

  void Code(ScanComponent& c, std::uint32_t, std::uint32_t, WritingHandlers& handlers) {
    // Copies for the block, which the compiler keeps in registers (the output's byte stores
    // could otherwise reach the reader's position and the component's tables).
    JpegTokenStore::Reader reader = *tokens;
    const JpegHuffmanTable& dcTable = *c.dcTable;
    const JpegHuffmanTable& acTable = *c.acTable;
    std::uint32_t size;
    std::uint32_t appended;
    reader.ReadDc(size, appended);
    handlers.PutSizedCode(dcTable, size, appended);
    // The prediction goes on into rows coded from data units after the kept ones.
    c.lastDcValue += DcDifference(size, appended);
    for (;;) {
      std::uint32_t symbol;
      reader.ReadAc(symbol, appended);
      if ((symbol & 0xFF) == 0x00) {  // an end of block, or the unit's end without one
        if (symbol == 0x00) handlers.PutSizedCode(acTable, 0x00, 0);
        break;
      }
      handlers.PutSizedCode(acTable, symbol, appended);
    }
    *tokens = reader;
  }
  void CloseRun(ScanComponent&, WritingHandlers&) {}

  // The difference whose category is size and whose appended bits are appended.
  static std::int32_t DcDifference(std::uint32_t size, std::uint32_t appended) {
    if (size == 0) return 0;
    const auto value = static_cast<std::int32_t>(appended);
    return (appended >> (size - 1)) != 0 ? value : value - (1 << size) + 1;
  }
};

}  // namespace Quorvante

#endif

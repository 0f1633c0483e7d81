// The block coder of sequential (baseline) scans: each data unit whole, its DC coefficient as
// a difference from the previous one, then its AC coefficients as runs of zeros and values.
#ifndef QUORVANTE_JPEGSEQUENTIALBLOCKS_H
#define QUORVANTE_JPEGSEQUENTIALBLOCKS_H

#include <cstdint>

#include "Graphics/JPEGsource/jpegblockcoding.h"

namespace Quorvante {

struct SequentialBlockCoder {
  // Inlined into each compiled copy of the coding loop (with BMI2 and without), so that each
  // copy gets its own instructions.
  template <class Handlers>
  __attribute__((always_inline)) void Code(ScanComponent& component, std::uint32_t row,
                                           std::uint32_t column, Handlers& handlers) {
    // A copy for the block, which the compiler keeps in registers (the stores of the symbols
    // could otherwise reach the addresses of its tables).
    ScanComponent c = component;
    const std::int16_t* unit = c.component->DataUnit(row, column);
    const std::int32_t diff = unit[0] - c.lastDcValue;
    c.lastDcValue = unit[0];
    handlers.Dc(c, ValueSize(diff), ValueBits(diff));
    if (handlers.AcUnit(c, unit)) {
      component.lastDcValue = c.lastDcValue;
      return;
    }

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
    if (next != unit + 64) handlers.Ac(c, 0x00, 0, 0);
    component.lastDcValue = c.lastDcValue;
  }
  template <class Handlers>
  void CloseRun(ScanComponent&, Handlers&) {}
};

// Codes again the pieces that a statistics half kept in a token store, a whole MCU row at a
// time in the order they were kept: the output half of a pass whose data units are not made a
// second time. The pass runner hands it rows instead of data units.
struct ReplayRowCoder {
  JpegTokenStore::Reader* tokens;
  const TokenPieceCodes* codes;

  void CodeRow(WritingHandlers& handlers) { handlers.PutKeptRow(*tokens, *codes); }
  void CloseRun(ScanComponent&, WritingHandlers&) {}
};

}  // namespace Quorvante

#endif

// The block coders of progressive passes. DC: the first pass codes each DC coefficient after
// its point transform, a refinement pass one more bit of it. AC: spectral bands with their
// point transform, end-of-band runs that span data units, and the correction bits of
// refinement passes. The correction bits that the data units of an open run owe are kept
// with the run, one byte a bit, so that closing it reads no data unit again (a file coded MCU
// row by MCU row no longer holds them). An AC pass has a single component, so a coder holds
// the run of that component.
#ifndef QUORVANTE_JPEGPROGRESSIVEBLOCKS_H
#define QUORVANTE_JPEGPROGRESSIVEBLOCKS_H

#include <cstdint>
#include <vector>

#include "Graphics/JPEGsource/jpegblockcoding.h"
#include "Graphics/JPEGsource/jpegerror.h"

namespace Quorvante {

// First DC pass of a progressive file: the DC coefficient shifted right (arithmetically) by
// al, as a difference from the previous one.
struct DcFirstBlockCoder {
  std::int32_t al;
  template <class Handlers>
  void Code(ScanComponent& c, std::uint32_t row, std::uint32_t column, Handlers& handlers) {
    const std::int32_t value = c.component->DataUnit(row, column)[0] >> al;
    const std::int32_t diff = value - c.lastDcValue;
    c.lastDcValue = value;
    handlers.Dc(c, ValueSize(diff), ValueBits(diff));
  }
  template <class Handlers>
  void CloseRun(ScanComponent&, Handlers&) {}
};

// DC refinement: bit al of the DC coefficient, raw.
struct DcRefineBlockCoder {
  std::int32_t al;
  template <class Handlers>
  void Code(ScanComponent& c, std::uint32_t row, std::uint32_t column, Handlers& handlers) {
    handlers.Ac(c, -1, (c.component->DataUnit(row, column)[0] >> al) & 1, 1);
  }
  template <class Handlers>
  void CloseRun(ScanComponent&, Handlers&) {}
};

// The longest end-of-band run one symbol can carry.
constexpr std::uint32_t kMaxEobRun = 0x7FFF;

// Coefficient value in an AC pass: divided by 2^al, truncated toward zero.
inline std::int32_t AcPassValue(std::int32_t coefficient, std::int32_t al) {
  return coefficient < 0 ? -((-coefficient) >> al) : coefficient >> al;
}

// The symbol of a run of length run (1 to 32767): n x 16 with n = significant bits - 1,
// followed by the low n bits of run.
template <class Handlers>
inline void CodeEobRun(ScanComponent& c, Handlers& handlers, std::uint32_t run) {
  const std::uint32_t n = ValueSize(static_cast<std::int32_t>(run)) - 1;
  handlers.Ac(c, static_cast<std::int32_t>(n * 16), static_cast<std::int32_t>(run), n);
}

// The spectral band ss..se and point transform al of an AC pass, with its open run.
struct AcBand {
  std::uint32_t ss;
  std::uint32_t se;
  std::int32_t al;
};

class AcFirstBlockCoder {
 public:
  explicit AcFirstBlockCoder(const AcBand& acBand) : band(acBand) {}

  template <class Handlers>
  void Code(ScanComponent& c, std::uint32_t row, std::uint32_t column, Handlers& handlers) {
    const std::int16_t* unit = c.component->DataUnit(row, column);
    // The band's coefficients that are not 0 after the point transform.
    const std::uint64_t bandMask =
        (~std::uint64_t{0} >> (63 - band.se)) & (~std::uint64_t{0} << band.ss);
    std::uint64_t mask = NonZeroMask(unit, band.al) & bandMask;
    std::uint32_t next = band.ss;  // first index not yet coded
    while (mask != 0) {
      const std::uint32_t k = LowestBit(mask);
      mask &= mask - 1;
      CloseRun(c, handlers);
      std::uint32_t run = k - next;
      next = k + 1;
      for (; run >= 16; run -= 16) handlers.Ac(c, 0xF0, 0, 0);
      const std::int32_t value = AcPassValue(unit[k], band.al);
      const std::uint32_t size = ValueSize(value);
      handlers.Ac(c, static_cast<std::int32_t>(run * 16 + size), ValueBits(value), size);
    }
    if (next > band.se) return;  // the band ended on a coefficient
    // The band ended in zeros: the data unit joins the run.
    if (++eobRun == kMaxEobRun) CloseRun(c, handlers);
  }

  template <class Handlers>
  void CloseRun(ScanComponent& c, Handlers& handlers) {
    if (eobRun == 0) return;
    CodeEobRun(c, handlers, eobRun);
    eobRun = 0;
  }

  std::uint32_t EobRun() const { return eobRun; }

 private:
  AcBand band;
  std::uint32_t eobRun = 0;
};

class AcRefineBlockCoder {
 public:
  explicit AcRefineBlockCoder(const AcBand& acBand) : band(acBand) {}

  template <class Handlers>
  void Code(ScanComponent& c, std::uint32_t row, std::uint32_t column, Handlers& handlers) {
    const std::int16_t* unit = c.component->DataUnit(row, column);
    const std::int32_t al = band.al;
    auto valueAt = [unit, al](std::uint32_t k) { return AcPassValue(unit[k], al); };
    std::uint32_t run = 0;         // zero coefficients since the last symbol
    std::uint32_t owed = band.ss;  // first index whose correction bit has not been sent
    for (std::uint32_t k = band.ss; k <= band.se; ++k) {
      const std::int32_t value = valueAt(k);
      if (value == 0) {
        ++run;
        continue;
      }
      if (value > 1 || value < -1) continue;  // already significant: its bit is owed
      CloseRun(c, handlers);
      for (; run >= 16; run -= 16) {
        handlers.Ac(c, 0xF0, 0, 0);
        // The correction bits of the already significant coefficients the 0xF0 passes over.
        for (std::uint32_t zeros = 0; zeros < 16; ++owed) {
          const std::int32_t passed = valueAt(owed);
          if (passed == 0) {
            ++zeros;
          } else if (passed == 1 || passed == -1) {
            ThrowJpegError("INTERNAL ERROR - Bad Value");
          } else {
            handlers.Ac(c, -1, passed < 0 ? -passed : passed, 1);
          }
        }
      }
      handlers.Ac(c, static_cast<std::int32_t>(run * 16 + 1), value > 0 ? 1 : 0, 1);
      run = 0;
      for (std::uint32_t j = owed; j < k; ++j) {
        const std::int32_t passed = valueAt(j);
        if (passed != 0) handlers.Ac(c, -1, passed < 0 ? -passed : passed, 1);
      }
      owed = k + 1;
      if (k == band.se) return;
    }
    // Nothing newly significant after owed: the data unit joins the run, its bits owed (a
    // data unit that joins an open run coded no symbol, so it owes them from ss on).
    for (std::uint32_t k = owed; k <= band.se; ++k) {
      const std::int32_t value = valueAt(k);
      if (value > 1 || value < -1) owedBits.push_back(static_cast<std::uint8_t>(value & 1));
    }
    if (++eobRun == kMaxEobRun) CloseRun(c, handlers);
  }

  // Codes the run, then the correction bits its data units owe, in order.
  template <class Handlers>
  void CloseRun(ScanComponent& c, Handlers& handlers) {
    if (eobRun == 0) return;
    CodeEobRun(c, handlers, eobRun);
    for (const std::uint8_t bit : owedBits) handlers.Ac(c, -1, bit, 1);
    owedBits.clear();
    eobRun = 0;
  }

  std::uint32_t EobRun() const { return eobRun; }

 private:
  AcBand band;
  std::uint32_t eobRun = 0;
  std::vector<std::uint8_t> owedBits;  // of the open run, in coding order
};

}  // namespace Quorvante

#endif

// The scan-pass runner: codes one pass of a scan, with the block coder of its kind (chosen once
// by the caller: jpegsequentialblocks.h, jpegprogressiveblocks.h), to the end of its
// entropy-coded data. A pass with Huffman tables runs its block coder twice over the same
// data units, once to count the symbols and once to write them with the tables built from the
// counts; a DC refinement pass has no tables and only writes. The data units are visited in
// one of two layouts: MCU by MCU for several components, data unit by data unit for one.
#ifndef QUORVANTE_JPEGSCANLOOPS_H
#define QUORVANTE_JPEGSCANLOOPS_H

#include <array>
#include <cstdint>
#include <type_traits>

#include "Graphics/JPEGsource/jpegblockcoding.h"
#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/JPEGsource/jpegprogressmeter.h"
#include "Graphics/JPEGsource/jpegprogresstarget.h"
#include "Graphics/JPEGsource/jpegscan.h"
#include "Graphics/JPEGsource/jpegsegments.h"
#include "Graphics/JPEGsource/jpegsequentialblocks.h"
#include "Graphics/JPEGsource/jpegtokenstore.h"
#include "Graphics/JPEGsource/jpgencodercomponent.h"
#include "Graphics/JPEGsource/jpghuffmantable.h"
#include "Graphics/JPEGsource/jpgoutputstream.h"

namespace Quorvante {

class ScanPassRunner {
 public:
  // Supplies the data units MCU row by MCU row, for a file coded without holding all of them,
  // and reports the progress of the statistics halves in place of their own meter.
  class McuRowSource {
   public:
    // Called before the rows of a half of a pass: of MCUs from firstRow on (scans of several
    // components) or of component's data units (scans of one).
    virtual void StartMcuRows(std::uint32_t firstRow) = 0;
    virtual void StartUnitRows(const JpegEncoderComponent& component) = 0;
    // Makes the data units of MCU row mcuRow the ones the components give (scans of several
    // components), or row row of component's data units (scans of one). Rows come in order.
    virtual void PrepareMcuRow(std::uint32_t mcuRow) = 0;
    virtual void PrepareUnitRow(const JpegEncoderComponent& component, std::uint32_t row) = 0;
    // True while the source reports the progress of statistics halves (of scans of several
    // components) in place of their meter.
    virtual bool ReportsCounting() const = 0;
    virtual void CountedMcuRow() = 0;
    virtual void CountingDone() = 0;

   protected:
    ~McuRowSource() = default;
  };

  ScanPassRunner(JpegProgressTarget& progress, JpegOutputStream& output,
                 std::array<JpegHuffmanTable, 2>& dcHuffmanTables,
                 std::array<JpegHuffmanTable, 2>& acHuffmanTables, std::uint32_t rowsOfMcus,
                 std::uint32_t columnsOfMcus)
      : progressTarget(progress),
        stream(output),
        dcTables(dcHuffmanTables),
        acTables(acHuffmanTables),
        mcuRows(rowsOfMcus),
        mcuColumns(columnsOfMcus) {}

  // The components of the following passes: those of components (indexed by identifier)
  // whose bit is set in mask, in the order Y, Cb, Cr. Y codes with the tables numbered 0,
  // Cb and Cr with those numbered 1. Returns their number.
  std::uint32_t SelectComponents(const std::array<JpegEncoderComponent, 4>& components,
                                 std::uint32_t mask) {
    count = 0;
    for (std::uint32_t id = 1; id <= 3; ++id) {
      if ((mask & (1u << id)) == 0) continue;
      const std::uint32_t number = id == 1 ? 0 : 1;
      scanComponents[count++] = {&components[id],
                                 static_cast<std::uint8_t>(id),
                                 &dcTables[number],
                                 &acTables[number],
                                 0,
                                 JpegTokenStore::Piece(2 * number, 0),
                                 JpegTokenStore::Piece(2 * number + 1, 0)};
    }
    return count;
  }

  // nullptr: the components hold every data unit.
  void SetMcuRowSource(McuRowSource* source) { mcuRowSource = source; }

  // A sequential pass of several components keeps its statistics half's symbols in store, and
  // its output half codes the rows kept from there; nullptr: none.
  void SetTokenStore(JpegTokenStore* store) { tokenStore = store; }

  // MCUs (data units for a scan of one component) between restart markers; 0 = none.
  void SetRestartInterval(std::uint32_t mcus) { restartInterval = mcus; }

  // Writes the pass's tables, its scan header and its entropy-coded data, coding each data
  // unit with coder, a block coder of the pass's kind.
  template <class Coder>
  void Run(const ScanPass& pass, const Coder& coder) {
    const bool withDc =
        pass.kind == ScanPassKind::kSequential || pass.kind == ScanPassKind::kDcFirst;
    const bool withAc = pass.kind != ScanPassKind::kDcFirst && pass.kind != ScanPassKind::kDcRefine;
    const bool luminance = scanComponents[0].identifier == 1;
    const bool chrominance = !luminance || count > 1;
    if (withDc || withAc) {
      ForEachTable(withDc, withAc, luminance, chrominance, &JpegHuffmanTable::Reset);
      Coder counter = coder;
      CountSymbols(counter);
      ForEachTable(withDc, withAc, luminance, chrominance, &JpegHuffmanTable::Build);
      WriteHuffmanTables(stream, luminance, chrominance, withDc, withAc, dcTables, acTables);
    }
    std::uint8_t identifiers[3];
    for (std::uint32_t i = 0; i < count; ++i) identifiers[i] = scanComponents[i].identifier;
    WriteScanHeader(stream, identifiers, count, static_cast<std::uint8_t>(pass.spectralStart),
                    static_cast<std::uint8_t>(pass.spectralEnd),
                    static_cast<std::uint8_t>(pass.approximationHigh * 16 + pass.approximationLow),
                    pass.kind == ScanPassKind::kDcRefine);

    stream.EnterBitMode(8);
    Coder writer = coder;
    WritingHandlers writing(stream);
    CodeBlocks(writer, writing);
    writing.Finish();
    stream.ExitBitMode();
  }

 private:
  // Only sequential passes keep their symbols: theirs alone code no raw bits.
  template <class Coder>
  static constexpr bool kKeepsTokens = std::is_same<Coder, SequentialBlockCoder>::value;
  // The coder that replays kept rows codes a whole MCU row at a time.
  template <class Coder>
  static constexpr bool kCodesRows = std::is_same<Coder, ReplayRowCoder>::value;

  // Where the restart markers of a pass fall: in the output pass the entropy-coded data is
  // closed and marker RSTn written; both passes count n modulo 8 and restart the predictions.
  class RestartPoints {
   public:
    explicit RestartPoints(std::uint32_t mcus) : interval(mcus) {}
    // Called before each MCU; true when it starts a new interval.
    bool Due() {
      if (interval == 0 || sinceRestart++ != interval) return false;
      sinceRestart = 1;
      return true;
    }
    // Called before a row of mcus MCUs instead of before each, where intervals are whole rows:
    // true when the row starts a new interval.
    bool DueForRow(std::uint32_t mcus) {
      const bool due = Due();
      if (interval != 0) sinceRestart += mcus - 1;
      return due;
    }
    std::uint32_t NextMarker() {
      const std::uint32_t n = marker;
      marker = (marker + 1) % 8;
      return n;
    }

   private:
    std::uint32_t interval;
    std::uint32_t sinceRestart = 0;
    std::uint32_t marker = 0;
  };

  void ForEachTable(bool withDc, bool withAc, bool luminance, bool chrominance,
                    void (JpegHuffmanTable::*operation)()) {
    for (std::uint32_t number = 0; number < 2; ++number) {
      if (!(number == 0 ? luminance : chrominance)) continue;
      if (withDc) (dcTables[number].*operation)();
      if (withAc) (acTables[number].*operation)();
    }
  }

  // The statistics half, which also fills the token store where the pass keeps its symbols.
  template <class Coder>
  void CountSymbols(Coder& counter) {
    if constexpr (kKeepsTokens<Coder>) {
      if (tokenStore != nullptr) {
        RecordingHandlers recording(*tokenStore);
        CodeBlocks(counter, recording);
        recording.Finish();
        return;
      }
    }
    CountingHandlers counting;
    CodeBlocks(counter, counting);
  }

  // One half of a pass over every data unit of the scan: the statistics half reports 0 to 50
  // percent, the output half 50 to 100.
  template <class Coder, class Handlers>
  void CodeBlocks(Coder& coder, Handlers& handlers) {
    for (std::uint32_t i = 0; i < count; ++i) scanComponents[i].lastDcValue = 0;
    const std::uint32_t from = Handlers::kOutputPass ? 50 : 0;
    if (count > 1 && mcuRowSource != nullptr && !Handlers::kOutputPass &&
        mcuRowSource->ReportsCounting()) {
      SourceProgress progress{*mcuRowSource};
      CodeInterleaved(coder, handlers, progress);
      progress.Finish();
    } else if (count > 1) {
      ProgressMeter meter(progressTarget, mcuRows, from, 50);
      CodeInterleaved(coder, handlers, meter);
      meter.Finish();
    } else {
      ProgressMeter meter(progressTarget, scanComponents[0].component->DataUnitRows(), from, 50);
      CodeNoninterleaved(coder, handlers, meter);
      meter.Finish();
    }
  }

  struct SourceProgress {
    McuRowSource& source;
    void Step() { source.CountedMcuRow(); }
    void Finish() { source.CountingDone(); }
  };

  template <class Coder, class Handlers, class Progress>
  void CodeInterleaved(Coder& coder, Handlers& handlers, Progress& meter) {
    RestartPoints restarts(restartInterval);
    std::uint32_t kept = 0;  // rows the output half takes from the token store
    if constexpr (Handlers::kOutputPass && kKeepsTokens<Coder>) {
      if (tokenStore != nullptr) {
        kept = tokenStore->Rows();
        const JpegHuffmanTable* const tables[4] = {&dcTables[0], &acTables[0], &dcTables[1],
                                                   &acTables[1]};
        const TokenPieceCodes codes(tables);
        JpegTokenStore::Reader reader(*tokenStore);
        ReplayRowCoder replay{&reader, &codes};
        CodeMcuRows(replay, handlers, meter, restarts, 0, kept, nullptr);
        for (std::uint32_t i = 0; i < count; ++i) {
          scanComponents[i].lastDcValue = tokenStore->PredictionsAfterKeptRows()[i];
        }
      }
    }
    if (kept == mcuRows) return;
    if (mcuRowSource != nullptr) mcuRowSource->StartMcuRows(kept);
    CodeMcuRows(coder, handlers, meter, restarts, kept, mcuRows, mcuRowSource);
  }

  // MCU rows firstRow to endRow - 1, MCU by MCU; source, where there is one, makes each row's
  // data units before it is coded. The coding loop is compiled a second time for processors
  // with BMI2, whose shifts by a variable count take one instruction and any register.
  template <class Coder, class Handlers, class Progress>
  void CodeMcuRows(Coder& coder, Handlers& passHandlers, Progress& meter, RestartPoints& restarts,
                   std::uint32_t firstRow, std::uint32_t endRow, McuRowSource* source) {
#if QUORVANTE_AVX_PATHS
    if (UseBmi2()) {
      return CodeMcuRowsBmi2(coder, passHandlers, meter, restarts, firstRow, endRow, source);
    }
#endif
    CodeMcuRowsLoop(coder, passHandlers, meter, restarts, firstRow, endRow, source);
  }

#if QUORVANTE_AVX_PATHS
  template <class Coder, class Handlers, class Progress>
  __attribute__((target("bmi,bmi2,lzcnt"))) void CodeMcuRowsBmi2(
      Coder& coder, Handlers& passHandlers, Progress& meter, RestartPoints& restarts,
      std::uint32_t firstRow, std::uint32_t endRow, McuRowSource* source) {
    CodeMcuRowsLoop(coder, passHandlers, meter, restarts, firstRow, endRow, source);
  }
#endif

  template <class Coder, class Handlers, class Progress>
  __attribute__((always_inline)) void CodeMcuRowsLoop(Coder& coder, Handlers& passHandlers,
                                                      Progress& meter, RestartPoints& restarts,
                                                      std::uint32_t firstRow, std::uint32_t endRow,
                                                      McuRowSource* source) {
    Handlers handlers = passHandlers;
    for (std::uint32_t mcuRow = firstRow; mcuRow < endRow; ++mcuRow) {
      if (source != nullptr) source->PrepareMcuRow(mcuRow);
      if constexpr (kCodesRows<Coder>) {
        // Restart intervals of a pass coded by MCU rows are whole rows.
        if (restarts.DueForRow(mcuColumns)) PassRestartPoint(coder, handlers, restarts);
        coder.CodeRow(handlers);
      } else {
        for (std::uint32_t mcuColumn = 0; mcuColumn < mcuColumns; ++mcuColumn) {
          if (restarts.Due()) PassRestartPoint(coder, handlers, restarts);
          for (std::uint32_t i = 0; i < count; ++i) {
            ScanComponent& c = scanComponents[i];
            const std::uint32_t v = c.component->VerticalFrequency();
            const std::uint32_t h = c.component->HorizontalFrequency();
            for (std::uint32_t y = 0; y < v; ++y) {
              for (std::uint32_t x = 0; x < h; ++x) {
                coder.Code(c, v * mcuRow + y, h * mcuColumn + x, handlers);
              }
            }
          }
        }
      }
      handlers.McuRowDone(scanComponents.data(), count);
      meter.Step();
    }
    passHandlers = handlers;
  }

  template <class Coder, class Handlers>
  void CodeNoninterleaved(Coder& coder, Handlers& passHandlers, ProgressMeter& meter) {
    Handlers handlers = passHandlers;
    ScanComponent& c = scanComponents[0];
    RestartPoints restarts(restartInterval);
    if (mcuRowSource != nullptr) mcuRowSource->StartUnitRows(*c.component);
    for (std::uint32_t row = 0; row < c.component->ScanRows(); ++row) {
      if (mcuRowSource != nullptr) mcuRowSource->PrepareUnitRow(*c.component, row);
      for (std::uint32_t column = 0; column < c.component->ScanColumns(); ++column) {
        if (restarts.Due()) PassRestartPoint(coder, handlers, restarts);
        coder.Code(c, row, column, handlers);
      }
      meter.Step();
    }
    coder.CloseRun(c, handlers);
    passHandlers = handlers;
  }

  template <class Coder, class Handlers>
  void PassRestartPoint(Coder& coder, Handlers& handlers, RestartPoints& restarts) {
    coder.CloseRun(scanComponents[0], handlers);
    handlers.RestartPoint(restarts.NextMarker());
    for (std::uint32_t i = 0; i < count; ++i) scanComponents[i].lastDcValue = 0;
  }

  JpegProgressTarget& progressTarget;
  JpegOutputStream& stream;
  std::array<JpegHuffmanTable, 2>& dcTables;
  std::array<JpegHuffmanTable, 2>& acTables;
  std::uint32_t mcuRows;
  std::uint32_t mcuColumns;
  std::uint32_t restartInterval = 0;
  McuRowSource* mcuRowSource = nullptr;
  JpegTokenStore* tokenStore = nullptr;
  std::array<ScanComponent, 3> scanComponents = {};
  std::uint32_t count = 0;
};

}  // namespace Quorvante

#endif

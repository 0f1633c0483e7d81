/*
 * JpegEncoder keeps the settings of one encoder (quality, sampling, scan plan, threads, comment)
 * and writes a picture from them. Each setter checks its value before storing anything, except
 * SetScan, whose entries are checked only at write time. WriteRows runs in a fixed order:
 * CheckSettings fixes the frame geometry and validates the plan, the forward transform tables are
 * built for the quantization tables in use, the pass count is set, and the segments and the
 * sequential or progressive body follow. PrepareDataUnits feeds the bodies: colour conversion
 * first, then the transform of each component on the row workers.
 */
#include "Graphics/JPEGsource/jpegencoder.h"

#include <cerrno>
#include <cstring>

#include "Graphics/JPEGsource/jpegcolourconversion.h"
#include "Graphics/JPEGsource/jpegprogressmeter.h"
#include "Graphics/JPEGsource/jpegrowworkers.h"
#include "Graphics/JPEGsource/jpegscanloops.h"
#include "Graphics/JPEGsource/jpegscanplan.h"
#include "Graphics/JPEGsource/jpegsegments.h"
#include "Graphics/JPEGsource/jpegwritechecks.h"
#include "Graphics/JPEGsource/jpgoutputstream.h"
#include "Graphics/fileoutputstream.h"
#include "Graphics/freecores.h"
#include "Graphics/pixelrows.h"
#include "Graphics/rasterimage.h"
#include "Graphics/replacementfile.h"

namespace Quorvante {

// Components 1 to 3 keep pointers into transformTables, chosen by their quantization table
// assignments; WriteRows rebuilds those tables in place, so the pointers stay valid for the
// encoder's life.
JpegEncoder::JpegEncoder() {
  ResetScanTable();
  SetQuality(75);
  for (JpegEncoderComponent& c : components) {
    c.SetHorizontalFrequency(1);
    c.SetVerticalFrequency(1);
  }
  for (std::uint32_t id = 1; id <= 3; ++id) {
    components[id].SetTransformTable(&transformTables[quantizationTableAssignments[id]]);
  }
}

JpegEncoder::~JpegEncoder() = default;

// The default plan replaces every entry set by SetScan.
void JpegEncoder::ResetScanTable() {
  ResetScanPlan(scans, progressive);
}

void JpegEncoder::CheckQuality(std::int64_t value) {
  if (!QualityInRange(value)) throw JpegError("Value Out of Range");
}

// The value is checked before any table is loaded, so a refused quality leaves all four tables and
// quality unchanged. Tables 0 and 2 take the luminance values, 1 and 3 the chrominance values.
void JpegEncoder::SetQuality(std::uint32_t value) {
  CheckQuality(value);
  quantizationTables[0].LoadLuminanceValues(value);
  quantizationTables[2].LoadLuminanceValues(value);
  quantizationTables[1].LoadChrominanceValues(value);
  quantizationTables[3].LoadChrominanceValues(value);
  quality = value;
}

void JpegEncoder::SetProgressive(bool flag) {
  // Returning early keeps a plan set by SetScan when the flag does not change; a real change
  // resets it to that mode's default.
  if (flag == progressive) return;
  progressive = flag;
  ResetScanTable();
}

// Only the setting is kept here; WritingThreads turns it into a count for each picture.
void JpegEncoder::SetThreads(std::uint32_t count) {
  if (count > kMaxThreads) throw JpegError("Value Out of Range");
  threadSetting = count;
}

std::uint32_t JpegEncoder::WritingThreads(const PixelRows& image) const {
  // The pixel count is formed in 64 bits, because width times height can pass 32 bits.
  return ThreadsFor(
      threadSetting,
      static_cast<std::uint64_t>(image.Width()) * static_cast<std::uint64_t>(image.Height()),
      progressive, FreeCores);
}

void JpegEncoder::SetComment(const std::string& text) {
  if (text.size() > kMaxCommentLength) throw JpegError("Comment Too Long");
  comment = text;
}

void JpegEncoder::SetComponentSampling(std::uint32_t componentId, std::uint32_t horizontal,
                                       std::uint32_t vertical) {
  // Both frequencies are checked before either is stored, so a refusal leaves the component as it
  // was.
  if (componentId >= components.size()) throw JpegError("Invalid Component ID");
  if (horizontal < JPEGMINSAMPLINGFREQUENCY || horizontal > JPEGMAXSAMPLINGFREQUENCY) {
    throw JpegError("Invalid Horizontal Sampling Frequency");
  }
  if (vertical < JPEGMINSAMPLINGFREQUENCY || vertical > JPEGMAXSAMPLINGFREQUENCY) {
    throw JpegError("Invalid Vertical Sampling Frequency");
  }
  components[componentId].SetHorizontalFrequency(horizontal);
  components[componentId].SetVerticalFrequency(vertical);
}

void JpegEncoder::GetComponentSampling(std::uint32_t componentId, std::uint32_t& horizontal,
                                       std::uint32_t& vertical) const {
  if (componentId >= components.size()) throw JpegError("Invalid Component ID");
  horizontal = components[componentId].HorizontalFrequency();
  vertical = components[componentId].VerticalFrequency();
}

void JpegEncoder::SetScan(std::uint32_t index, std::uint32_t componentMask,
                          std::uint32_t spectralEnd, std::uint32_t successiveApproximation) {
  // Only the index is checked here; ValidateScanPlan judges the entry in CheckSettings when a
  // picture is written.
  if (index >= kScanTableSize) throw JpegError("Scan Index Out of Range");
  scans[index].componentMask = componentMask;
  scans[index].spectralEnd = spectralEnd;
  scans[index].successiveApproximation = successiveApproximation;
}

void JpegEncoder::GetScan(std::uint32_t index, std::uint32_t& componentMask,
                          std::uint32_t& spectralEnd,
                          std::uint32_t& successiveApproximation) const {
  // "Rang", cut short, as the message has always read: callers match on it.
  if (index >= kScanTableSize) throw JpegError("Scan Index Out of Rang");
  componentMask = scans[index].componentMask;
  spectralEnd = scans[index].spectralEnd;
  successiveApproximation = scans[index].successiveApproximation;
}

void JpegEncoder::WriteImageFile(const std::string& fileName, const RasterImage& image) {
  RasterRows rows(image);
  WriteRowsFile(fileName, rows);
}

void JpegEncoder::WriteImage(JpegOutputStream& stream, const RasterImage& image) {
  RasterRows rows(image);
  WriteRows(stream, rows);
}

void JpegEncoder::WriteRowsFile(const std::string& fileName, PixelRows& image) {
  // A refused setting or image leaves the folder untouched: not even a temporary file.
  CheckSettings(image);
  const bool replaced = WriteReplacing(fileName, [&](std::FILE* file) {
    FileOutputStream stream;
    stream.Attach(file);
    WriteRows(stream, image);
    // An explicit close, so that a file the system did not take in full is reported; after an
    // exception the stream's destructor closes quietly.
    stream.Close();
    return true;
  });
  // "Input" for the file being written, and the system's reason rather than the name: the text
  // users and callers have always matched on.
  if (!replaced) {
    // errno is read at once, before the string building below can change it.
    const int error = errno;
    ThrowWithReason(JpegError(std::string("Cannot Open Input File ") + std::strerror(error)),
                    fileName, error);
  }
}

void JpegEncoder::WriteRows(JpegOutputStream& stream, PixelRows& image) {
  CheckSettings(image);

  // Only identifier 1 is in use for grayscale, identifiers 1 to 3 otherwise; a table no component
  // uses gets no transform table.
  for (JpegQuantizationTable& table : quantizationTables) table.used = false;
  for (std::uint32_t id = 1; id <= (grayscale ? 1u : 3u); ++id) {
    quantizationTables[quantizationTableAssignments[id]].used = true;
  }
  for (std::size_t n = 0; n < quantizationTables.size(); ++n) {
    if (quantizationTables[n].used) {
      transformTables[n] = BuildForwardDctTable(quantizationTables[n].values);
    }
  }

  SetUpProgress();

  WriteStartOfImage(stream);
  WriteApplicationSegment(stream);
  if (!comment.empty()) WriteCommentSegment(stream, comment);
  WriteCommentSegment(stream, kLibraryComment);
  if (progressive) {
    WriteProgressiveBody(stream, image);
  } else {
    WriteSequentialBody(stream, image);
  }
  WriteEndOfImage(stream);
  // Runs only when writing got this far; the data units of all three components are freed whether
  // or not the picture was grayscale.
  for (std::uint32_t id = 1; id <= 3; ++id) components[id].ReleaseDataUnits();
}

void JpegEncoder::ReportProgress(std::uint32_t percent) {
  // Percentages above 100 are reported as 100.
  CallProgressFunction(currentPass, passCount, percent > 100 ? 100 : percent);
}

void JpegEncoder::CheckSettings(const PixelRows& image) {
  CheckImageSize(image.Width(), image.Height());
  SetFrameGeometry(image);
  SamplingFrequencies sampling[3];
  for (std::uint32_t id = 1; id <= 3; ++id) {
    sampling[id - 1].horizontal = components[id].HorizontalFrequency();
    sampling[id - 1].vertical = components[id].VerticalFrequency();
  }
  scanCount = ValidateScanPlan(scans, sampling, grayscale, progressive);
  if (!progressive) {
    CheckRestartIntervals(scans, scanCount, grayscale,
                          [this](const JpegScan& entry) { return RestartIntervalOf(entry); });
  }
}

void JpegEncoder::SetFrameGeometry(const PixelRows& image) {
  frameWidth = image.Width();
  frameHeight = image.Height();
  maxHorizontalFrequency = 1;
  maxVerticalFrequency = 1;
  for (std::uint32_t id = 1; id <= (grayscale ? 1u : 3u); ++id) {
    const auto h = static_cast<std::int32_t>(components[id].HorizontalFrequency());
    const auto v = static_cast<std::int32_t>(components[id].VerticalFrequency());
    // For grayscale the maximum becomes Y's own frequencies, even when they are above 1.
    if (grayscale || h > maxHorizontalFrequency) maxHorizontalFrequency = h;
    if (grayscale || v > maxVerticalFrequency) maxVerticalFrequency = v;
  }
  // Whole MCUs, rounded up: a height of 100 with maxV 2 gives (100 + 15) / 16 = 7 MCU rows.
  mcuRows = (frameHeight + 8 * maxVerticalFrequency - 1) / (8 * maxVerticalFrequency);
  mcuColumns = (frameWidth + 8 * maxHorizontalFrequency - 1) / (8 * maxHorizontalFrequency);
}

// Restart interval of a sequential scan, in its MCUs: restartRows rows of data units for a
// scan of one component, rows of interleaved MCUs otherwise.
std::uint32_t JpegEncoder::RestartIntervalOf(const JpegScan& entry) const {
  std::uint64_t columns;
  if (grayscale) {
    // A grayscale scan counts data units: a width of 1000 gives 125 columns.
    columns = (static_cast<std::uint32_t>(frameWidth) + 7) / 8;
  } else {
    std::uint32_t count = 0;
    std::uint32_t single = 0;
    for (std::uint32_t id = 1; id <= 3; ++id) {
      if ((entry.componentMask & (1u << id)) == 0) continue;
      ++count;
      single = id;
    }
    columns = static_cast<std::uint32_t>(mcuColumns);
    // A scan of one component counts that component's data units across: H of 2 and 40 MCU columns
    // give 80.
    if (count == 1) columns *= components[single].HorizontalFrequency();
  }
  const std::uint64_t interval = restartRows * columns;
  // An interval above the limit comes back as UINT32_MAX rather than being truncated to a smaller,
  // wrong value.
  return interval > kMaxRestartInterval ? UINT32_MAX : static_cast<std::uint32_t>(interval);
}

void JpegEncoder::SetUpProgress() {
  currentPass = 0;
  if (!progressive) {
    // Sequential: 2 passes for grayscale, and scanCount + 4 for colour.
    passCount = grayscale ? 2 : scanCount + 4;
    return;
  }
  // The base matches PrepareDataUnits' StartPass calls: one for grayscale, and for colour one for
  // the conversion plus one per component transform.
  passCount = grayscale ? 1 : 4;
  // Only entries that name a component of the file write passes; counting the others would
  // leave the last report short of the announced count.
  const std::uint32_t coded = grayscale ? kScanMaskY : kScanMaskAll;
  for (std::uint32_t i = 0; i < scanCount; ++i) {
    if ((scans[i].componentMask & coded) == 0) continue;
    // A scan with successive approximation 2 writes 3 passes.
    passCount += scans[i].successiveApproximation + 1;
  }
}

void JpegEncoder::PrepareDataUnits(PixelRows& image) {
  // Grayscale builds its data units while converting, so it has one pass; colour converts to
  // sample planes first and transforms them afterwards.
  const std::uint32_t threads = WritingThreads(image);
  if (grayscale) {
    StartPass();
    ConvertGrayscale(*this, image, components[1], threads);
    return;
  }
  const auto maxH = static_cast<std::uint32_t>(maxHorizontalFrequency);
  const auto maxV = static_cast<std::uint32_t>(maxVerticalFrequency);
  StartPass();
  ConvertColour(*this, image, maxH, maxV, components[1], components[2], components[3], threads);

  // The components side by side. The caller reports the rows of the component it takes as
  // it transforms them itself, else all of them once a worker has.
  ProgressMeter* meter = nullptr;
  std::uint32_t taking = 0;
  std::uint32_t reportedRows = 0;
  // The three work items are the components. Only a call made on the calling thread (maker 0) for
  // the component now being taken steps the meter, because meter and reportedRows belong to that
  // thread's loop.
  RowWorkers transforms(threads, 3, 3, [&](std::uint32_t i, std::uint32_t maker) {
    const bool reports = maker == 0 && i == taking;
    components[i + 1].BuildDataUnits(maxH, maxV, [&, reports] {
      if (!reports) return;
      meter->Step();
      ++reportedRows;
    });
  });
  for (std::uint32_t i = 0; i < 3; ++i) {
    // meter, taking and reportedRows must be set before Take, since a transform run by Take on
    // this thread reads them.
    StartPass();
    ProgressMeter componentMeter(*this, components[i + 1].DataUnitRows());
    meter = &componentMeter;
    taking = i;
    reportedRows = 0;
    transforms.Take(i);
    // Steps the rows that the calling thread did not report itself, so the meter reaches
    // DataUnitRows whether this thread or a worker did the transform.
    for (; reportedRows < components[i + 1].DataUnitRows(); ++reportedRows) componentMeter.Step();
    componentMeter.Finish();
  }
}

void JpegEncoder::WriteFrameSegments(JpegOutputStream& stream, std::uint8_t frameMarker) {
  FrameComponent frame[3];
  const std::uint32_t count = grayscale ? 1 : 3;
  for (std::uint32_t id = 1; id <= count; ++id) {
    // Each frame entry is the identifier, its frequencies and its quantization table number;
    // grayscale writes only the first.
    frame[id - 1] = {static_cast<std::uint8_t>(id),
                     static_cast<std::uint8_t>(components[id].HorizontalFrequency()),
                     static_cast<std::uint8_t>(components[id].VerticalFrequency()),
                     static_cast<std::uint8_t>(quantizationTableAssignments[id])};
  }
  WriteFrameHeader(stream, frameMarker, static_cast<std::uint16_t>(frameHeight),
                   static_cast<std::uint16_t>(frameWidth), frame, count);
  WriteQuantizationTables(stream, quantizationTables);
}

// Sequential: one scan of all three components, each sampled at a whole fraction of the
// highest frequencies (so that every MCU row covers whole groups of samples). Progressive:
// components sampled as the frame, the DC of all three first.
bool JpegEncoder::CodesByMcuRows() const {
  // The first scan must hold all three components for either mode.
  if (grayscale || scanCount == 0 || (scans[0].componentMask & kScanMaskAll) != kScanMaskAll) {
    return false;
  }
  if (progressive) {
    return maxHorizontalFrequency == 1 && maxVerticalFrequency == 1 && scans[0].spectralEnd == 0;
  }
  if (scanCount != 1) return false;
  for (std::uint32_t id = 1; id <= 3; ++id) {
    // Each frequency must divide the maximum: H 1 under maxH 2 passes, while H 2 under maxH 3
    // leaves 3 % 2 = 1 and is refused.
    if (static_cast<std::uint32_t>(maxHorizontalFrequency) % components[id].HorizontalFrequency() !=
            0 ||
        static_cast<std::uint32_t>(maxVerticalFrequency) % components[id].VerticalFrequency() !=
            0) {
      return false;
    }
  }
  return true;
}

ScanPassRunner JpegEncoder::MakeScanPassRunner(JpegOutputStream& stream) {
  // mcuRows and mcuColumns come from SetFrameGeometry, so a runner is valid only after
  // CheckSettings has run for the same picture.
  return ScanPassRunner(*this, stream, dcHuffmanTables, acHuffmanTables,
                        static_cast<std::uint32_t>(mcuRows),
                        static_cast<std::uint32_t>(mcuColumns));
}

}  // namespace Quorvante

// Writes a RasterImage as a JPEG file: baseline sequential or progressive, colour (Y, Cb,
// Cr) or grayscale, with Huffman tables built for each scan from a first counting pass.
#ifndef QUORVANTE_JPEGENCODER_H
#define QUORVANTE_JPEGENCODER_H

#include <array>
#include <cstdint>
#include <string>

#include "Graphics/JPEGsource/jpegerror.h"
#include "Graphics/JPEGsource/jpegprogresstarget.h"
#include "Graphics/JPEGsource/jpegscan.h"
#include "Graphics/JPEGsource/jpgencodercomponent.h"
#include "Graphics/JPEGsource/jpgforwarddct.h"
#include "Graphics/JPEGsource/jpghuffmantable.h"
#include "Graphics/JPEGsource/jpgquantizationtable.h"
#include "Graphics/graphicsexceptions.h"
#include "Graphics/imagecoder.h"

namespace Quorvante {

class JpegOutputStream;
class PixelRows;
class RasterImage;
class ScanPassRunner;

class JpegEncoder : public ImageEncoder, public JpegProgressTarget {
 public:
  // Every refusal and failure of the encoder (jpegerror.h).
  using JpegError = Quorvante::JpegError;

  // The largest comment one comment segment can carry.
  static constexpr std::size_t kMaxCommentLength = 65532;

  JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;
  ~JpegEncoder() override;

  // The quality's range, checked by CheckQuality alone: whoever takes a quality from a user
  // (the options dialog, the save driver, rasqet-encode) asks it.
  static constexpr std::uint32_t kMinQuality = 1;
  static constexpr std::uint32_t kMaxQuality = 100;
  static bool QualityInRange(std::int64_t value) {
    return value >= kMinQuality && value <= kMaxQuality;
  }
  // "Value Out of Range" for a quality outside kMinQuality to kMaxQuality.
  static void CheckQuality(std::int64_t value);

  // kMinQuality to kMaxQuality, else "Value Out of Range" and nothing changes.
  void SetQuality(std::uint32_t value);
  std::uint32_t Quality() const { return quality; }
  void SetGrayscale(bool flag) { grayscale = flag; }
  bool IsGrayscale() const { return grayscale; }
  // A change of mode resets the scan table to the new mode's default plan.
  void SetProgressive(bool flag);
  bool IsProgressive() const { return progressive; }
  // MCU rows between restart markers in sequential scans; 0 = none.
  void SetRestartRows(std::uint32_t rows) { restartRows = rows; }
  std::uint32_t RestartRows() const { return restartRows; }
  // Text of an extra comment segment, none while empty. More than 65532 bytes throw
  // "Comment Too Long" and keep the old comment.
  void SetComment(const std::string& text);
  const std::string& Comment() const { return comment; }

  // Threads that convert and transform while the calling thread codes: 0 (the default) one
  // per core for pictures large enough to gain from them, 1 the calling thread alone, at
  // most kMaxThreads, else "Value Out of Range" and nothing changes. The bytes written do
  // not depend on it.
  static constexpr std::uint32_t kMaxThreads = 64;
  void SetThreads(std::uint32_t count);
  std::uint32_t Threads() const { return threadSetting; }

  // componentId < 4, frequencies 1 to 4; all checked before anything changes.
  void SetComponentSampling(std::uint32_t componentId, std::uint32_t horizontal,
                            std::uint32_t vertical);
  void GetComponentSampling(std::uint32_t componentId, std::uint32_t& horizontal,
                            std::uint32_t& vertical) const;

  // Stores the caller's three values of a scan entry (index < 256); the plan is checked when
  // an image is written.
  void SetScan(std::uint32_t index, std::uint32_t componentMask, std::uint32_t spectralEnd,
               std::uint32_t successiveApproximation);
  void GetScan(std::uint32_t index, std::uint32_t& componentMask, std::uint32_t& spectralEnd,
               std::uint32_t& successiveApproximation) const;

  // Checks the settings and the image, then writes the file beside fileName and lets it
  // replace fileName only when whole; a refusal, failure or cancel leaves fileName as it was.
  void WriteImageFile(const std::string& fileName, const RasterImage& image) override;
  // Writes one complete JPEG image to the stream.
  virtual void WriteImage(JpegOutputStream& stream, const RasterImage& image);
  // As WriteImageFile and WriteImage, for pixels that come a few rows at a time (a file read
  // as it is coded): the same bytes as from a raster of those pixels.
  void WriteRowsFile(const std::string& fileName, PixelRows& image);
  void WriteRows(JpegOutputStream& stream, PixelRows& image);

  // Reports percent (clamped to 100) of the pass under way; throws GraphicsAbort on cancel.
  void ReportProgress(std::uint32_t percent) override;

 private:
  void ResetScanTable();
  // The threads that write image (the one place that turns the setting into a count).
  std::uint32_t WritingThreads(const PixelRows& image) const;
  // Runs every check that can refuse a write (jpegwritechecks.h) before a byte is written.
  // Sets the frame geometry and scanCount.
  void CheckSettings(const PixelRows& image);
  void SetFrameGeometry(const PixelRows& image);
  std::uint32_t RestartIntervalOf(const JpegScan& entry) const;
  void SetUpProgress();
  void StartPass() { ++currentPass; }
  void PrepareDataUnits(PixelRows& image);
  void WriteFrameSegments(JpegOutputStream& stream, std::uint8_t frameMarker);
  ScanPassRunner MakeScanPassRunner(JpegOutputStream& stream);
  // The scans of the two modes, each pass coded by the runner (jpegsequentialscan.cpp and
  // jpegprogressivescan.cpp).
  void WriteSequentialBody(JpegOutputStream& stream, PixelRows& image);
  // Files coded MCU row by MCU row, their data units supplied by a McuRowCoding
  // (jpegmcurowcoding.h) without holding those of the whole image.
  bool CodesByMcuRows() const;
  class McuRowCoding;
  void WriteProgressiveBody(JpegOutputStream& stream, PixelRows& image);
  void CodeProgressiveScans(JpegOutputStream& stream, PixelRows& image);

  std::array<JpegQuantizationTable, 4> quantizationTables;
  // The transform's form of each table, built for the used ones at the start of a write.
  std::array<ForwardDctTable, 4> transformTables;
  std::array<JpegHuffmanTable, 2> acHuffmanTables;
  std::array<JpegHuffmanTable, 2> dcHuffmanTables;
  bool grayscale = false;
  std::uint32_t restartRows = 0;
  std::uint32_t quality = 0;
  std::uint32_t threadSetting = 0;
  std::string comment;
  bool progressive = false;
  std::uint32_t passCount = 0;
  std::uint32_t currentPass = 0;
  std::int32_t frameWidth = 0;
  std::int32_t frameHeight = 0;
  std::int32_t maxHorizontalFrequency = 1;
  std::int32_t maxVerticalFrequency = 1;
  std::int32_t mcuRows = 0;
  std::int32_t mcuColumns = 0;
  std::uint32_t scanCount = 0;
  std::array<JpegScan, kScanTableSize> scans;
  std::array<JpegEncoderComponent, 4> components;
  std::array<std::int32_t, 4> quantizationTableAssignments = {0, 0, 1, 1};
};

}  // namespace Quorvante

#endif

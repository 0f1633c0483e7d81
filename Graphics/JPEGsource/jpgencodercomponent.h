// One component (Y, Cb or Cr) of a JPEG frame: its sampling frequencies and quantization
// table (as the transform uses it), its sample plane while the image is converted, and its
// quantized data units.
#ifndef QUORVANTE_JPGENCODERCOMPONENT_H
#define QUORVANTE_JPGENCODERCOMPONENT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Quorvante {

struct ForwardDctTable;

constexpr std::uint32_t JPEGMINSAMPLINGFREQUENCY = 1;
constexpr std::uint32_t JPEGMAXSAMPLINGFREQUENCY = 4;

// 64 quantized coefficients of one 8 x 8 block. They are held in zigzag order, the order in
// which every scan reads them, so the coding loops read memory straight through; coefficient
// k of the zigzag sequence is entry k, natural index ZigzagOrder[k].
constexpr std::uint32_t kDataUnitSize = 64;

class JpegEncoderComponent {
 public:
  JpegEncoderComponent() = default;
  JpegEncoderComponent(const JpegEncoderComponent&) = delete;
  JpegEncoderComponent& operator=(const JpegEncoderComponent&) = delete;
  ~JpegEncoderComponent() = default;

  // 1 to 4, else AssertionFailure and the frequency keeps its value.
  void SetHorizontalFrequency(std::uint32_t value);
  void SetVerticalFrequency(std::uint32_t value);
  std::uint32_t HorizontalFrequency() const { return horizontalFrequency; }
  std::uint32_t VerticalFrequency() const { return verticalFrequency; }

  // The transform's form of the component's quantization table; it must be built before a
  // block is transformed.
  void SetTransformTable(const ForwardDctTable* table) { transformTable = table; }

  // Sizes the sample plane to whole MCUs of the frame and sets the component's own scan size.
  // The plane shares one buffer with the data units that replace it, placed so that each row
  // of data units is written only over plane rows already read: a colour write touches no
  // more memory than its data units need (or its planes, where those are larger).
  void AllocateSamples(std::uint32_t imageWidth, std::uint32_t imageHeight, std::uint32_t maxH,
                       std::uint32_t maxV);
  // Cuts the plane into blocks (averaged down to this component's sampling), transforms them
  // into data units and frees the plane, calling rowDone after each row of data units.
  void BuildDataUnits(std::uint32_t maxH, std::uint32_t maxV, const std::function<void()>& rowDone);
  // Band mode, for a file coded MCU row by MCU row: sizes the component as AllocateSamples
  // does but holds the data units of slots MCU rows, MCU row r in slot r % slots, and no
  // plane (the planes of a band belong to whoever converts it).
  void AllocateBand(std::uint32_t imageWidth, std::uint32_t imageHeight, std::uint32_t maxH,
                    std::uint32_t maxV, std::uint32_t slots);
  // Transforms a band's plane (8 x maxV rows of SampleColumns samples) into the data units
  // of MCU row mcuRow, in its slot.
  void BuildBand(const std::uint8_t* plane, std::uint32_t mcuRow, std::uint32_t maxH,
                 std::uint32_t maxV) const;
  // For a component sampled as the frame (one row of data units a band): data-unit row row
  // from the first 8 rows of plane, in full or (BuildBandDc) only the DC coefficients, for
  // passes that read nothing else.
  void BuildBandRow(const std::uint8_t* plane, std::uint32_t row) const;
  void BuildBandDc(const std::uint8_t* plane, std::uint32_t row) const;
  // Makes the band of MCU row mcuRow (made by one of the calls above) the one DataUnit gives.
  void ShowBand(std::uint32_t mcuRow);
  // Allocates rows x columns data units straight away, for images converted without a plane.
  void AllocateDataUnits(std::uint32_t rows, std::uint32_t columns);
  void ReleaseDataUnits();

  std::uint8_t* Samples() { return samples; }
  const std::uint8_t* Samples() const { return samples; }
  std::uint32_t SampleRows() const { return sampleRows; }
  std::uint32_t SampleColumns() const { return sampleColumns; }
  std::uint32_t DataUnitRows() const { return dataUnitRows; }
  std::uint32_t DataUnitColumns() const { return dataUnitColumns; }
  std::uint32_t ScanRows() const { return scanRows; }
  std::uint32_t ScanColumns() const { return scanColumns; }
  void SetScanSize(std::uint32_t rows, std::uint32_t columns) {
    scanRows = rows;
    scanColumns = columns;
  }
  // Transforms the 8 x 8 block at block (rows stride bytes apart) into the data unit at row,
  // column. Blocks of different data units may be transformed at the same time.
  void TransformBlock(const std::uint8_t* block, std::size_t stride, std::uint32_t row,
                      std::uint32_t column) const;

  // The data unit at row, column, in zigzag order (in band mode, of the band shown).
  std::int16_t* DataUnit(std::uint32_t row, std::uint32_t column) {
    return shownUnits + (static_cast<std::size_t>(row - firstUnitRow) * dataUnitColumns + column) *
                            kDataUnitSize;
  }
  const std::int16_t* DataUnit(std::uint32_t row, std::uint32_t column) const {
    return shownUnits + (static_cast<std::size_t>(row - firstUnitRow) * dataUnitColumns + column) *
                            kDataUnitSize;
  }

 private:
  // Releases the data units and sizes the plane, the data units and the scan for an image.
  void SetSizes(std::uint32_t imageWidth, std::uint32_t imageHeight, std::uint32_t maxH,
                std::uint32_t maxV);

  // Where data-unit row row is made: in its place of the whole image, or in band mode in
  // the slot of its MCU row.
  std::int16_t* UnitRowStorage(std::uint32_t row) const;
  // Transforms the plane rows at planeRow into data-unit row row, averaging groups of
  // vRatio x hRatio samples.
  void TransformUnitRow(const std::uint8_t* planeRow, std::uint32_t row, std::uint32_t hRatio,
                        std::uint32_t vRatio) const;

  std::uint32_t dataUnitRows = 0;
  std::uint32_t dataUnitColumns = 0;
  std::unique_ptr<std::int16_t[]> dataUnits;  // also holds the plane until the units exist
  std::uint32_t verticalFrequency = 1;
  std::uint32_t horizontalFrequency = 1;
  const ForwardDctTable* transformTable = nullptr;
  std::uint8_t* samples = nullptr;     // the plane, inside the data-unit buffer
  std::uint32_t bandSlots = 0;         // 0: every data unit of the image is held
  std::int16_t* shownUnits = nullptr;  // where DataUnit reads, from row firstUnitRow on
  std::uint32_t firstUnitRow = 0;
  std::uint32_t sampleRows = 0;
  std::uint32_t sampleColumns = 0;
  std::uint32_t scanRows = 0;
  std::uint32_t scanColumns = 0;
};

// The smallest multiple of 8 x frequency that is not below count.
inline std::uint32_t RoundUpToMcu(std::uint32_t count, std::uint32_t frequency) {
  const std::uint32_t unit = 8 * frequency;
  return (count + unit - 1) / unit * unit;
}

}  // namespace Quorvante

#endif

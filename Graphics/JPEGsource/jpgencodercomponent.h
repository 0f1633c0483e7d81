// One component (Y, Cb or Cr) of a JPEG frame: its sampling frequencies and quantization
// table, its sample plane while the image is converted, and its quantized data units.
#ifndef QUORVANTE_JPGENCODERCOMPONENT_H
#define QUORVANTE_JPGENCODERCOMPONENT_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quorvante {

class JpegEncoder;
class JpegQuantizationTable;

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

  void SetQuantizationTable(const JpegQuantizationTable* table) { quantizationTable = table; }

  // Sizes the sample plane to whole MCUs of the frame and sets the component's own scan size.
  // The plane shares one buffer with the data units that replace it, placed so that each row
  // of data units is written only over plane rows already read: a colour write touches no
  // more memory than its data units need (or its planes, where those are larger).
  void AllocateSamples(std::uint32_t imageWidth, std::uint32_t imageHeight, std::uint32_t maxH,
                       std::uint32_t maxV);
  // Cuts the plane into blocks (averaged down to this component's sampling), transforms them
  // into data units and frees the plane. The encoder only receives progress reports.
  void BuildDataUnits(JpegEncoder& encoder, std::uint32_t maxH, std::uint32_t maxV);
  // Band mode, for a file coded MCU row by MCU row: sizes the component as AllocateSamples
  // does but holds a plane of one MCU row and the data units of one MCU row.
  void AllocateBand(std::uint32_t imageWidth, std::uint32_t imageHeight, std::uint32_t maxH,
                    std::uint32_t maxV);
  // Transforms the band's plane into the data units of MCU row mcuRow, which DataUnit then
  // gives (and no other row).
  void BuildBand(std::uint32_t mcuRow, std::uint32_t maxH, std::uint32_t maxV);
  // For a component sampled as the frame (one row of data units a band): data-unit row row
  // from the first 8 rows of the plane, in full or (BuildBandDc) only the DC coefficients,
  // for passes that read nothing else.
  void BuildBandRow(std::uint32_t row);
  void BuildBandDc(std::uint32_t row);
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
  // column.
  void TransformBlock(const std::uint8_t* block, std::size_t stride, std::uint32_t row,
                      std::uint32_t column);

  // The data unit at row, column, in zigzag order.
  std::int16_t* DataUnit(std::uint32_t row, std::uint32_t column) {
    return dataUnits.get() +
           (static_cast<std::size_t>(row - firstUnitRow) * dataUnitColumns + column) *
               kDataUnitSize;
  }
  const std::int16_t* DataUnit(std::uint32_t row, std::uint32_t column) const {
    return dataUnits.get() +
           (static_cast<std::size_t>(row - firstUnitRow) * dataUnitColumns + column) *
               kDataUnitSize;
  }

 private:
  // Releases the data units and sizes the plane, the data units and the scan for an image.
  void SetSizes(std::uint32_t imageWidth, std::uint32_t imageHeight, std::uint32_t maxH,
                std::uint32_t maxV);

  // Transforms the plane rows at planeRow into data-unit row row, averaging groups of
  // vRatio x hRatio samples.
  void TransformUnitRow(const std::uint8_t* planeRow, std::uint32_t row, std::uint32_t hRatio,
                        std::uint32_t vRatio);

  std::uint32_t dataUnitRows = 0;
  std::uint32_t dataUnitColumns = 0;
  std::unique_ptr<std::int16_t[]> dataUnits;  // also holds the plane until the units exist
  std::uint32_t verticalFrequency = 1;
  std::uint32_t horizontalFrequency = 1;
  const JpegQuantizationTable* quantizationTable = nullptr;
  std::uint8_t* samples = nullptr;            // the plane, inside the data-unit buffer or bandPlane
  std::unique_ptr<std::uint8_t[]> bandPlane;  // band mode only
  std::uint32_t firstUnitRow = 0;             // band mode: the data-unit row first held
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

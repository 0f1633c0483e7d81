#include "Graphics/JPEGsource/jpgencodercomponent.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Graphics/JPEGsource/jpgforwarddct.h"
#include "Graphics/graphicsexceptions.h"
#include "Graphics/largepages.h"

namespace Quorvante {

namespace {

// log2 of a power of two up to 8, else -1.
int ShiftOf(std::uint32_t divisor) {
  return divisor == 2 ? 1 : divisor == 4 ? 2 : divisor == 8 ? 3 : -1;
}

// Averages each 2 x 2 square of samples of the plane at origin into the 8 x 8 block at block
// (rows blockStride apart), truncating: the groups of chrominance halved both ways, the common
// case. Each 16-bit lane sums the two samples it holds in each of two plane rows.
void AverageSquares(const std::uint8_t* origin, std::size_t stride, std::uint8_t* block,
                    std::size_t blockStride) {
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  for (std::uint32_t r = 0; r < 8; r += 2) {
    __m128i averages[2];  // block rows r and r + 1
    for (std::uint32_t i = 0; i < 2; ++i) {
      const std::uint8_t* top = origin + 2 * (r + i) * stride;
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + stride));
      const __m128i sums =
          _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, lowBytes), _mm_srli_epi16(a, 8)),
                        _mm_add_epi16(_mm_and_si128(b, lowBytes), _mm_srli_epi16(b, 8)));
      averages[i] = _mm_srli_epi16(sums, 2);
    }
    const __m128i rows = _mm_packus_epi16(averages[0], averages[1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(block + blockStride * r), rows);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(block + blockStride * (r + 1)),
                     _mm_unpackhi_epi64(rows, rows));
  }
}

// Averages each vRatio x hRatio group of samples of the plane at origin into the 8 x 8 block at
// block (rows blockStride apart), truncating. Groups one or two samples wide whose size is a power
// of two are summed eight at a time in 16 bits (at most 8 x 255) and shifted; the rest is divided
// one by one.
void AverageGroups(const std::uint8_t* origin, std::size_t stride, std::uint32_t hRatio,
                   std::uint32_t vRatio, std::uint8_t* block, std::size_t blockStride) {
  const int shift = ShiftOf(hRatio * vRatio);
  if (hRatio <= 2 && shift > 0) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i count = _mm_cvtsi32_si128(shift);
    for (std::uint32_t r = 0; r < 8; ++r) {
      const std::uint8_t* groupRow = origin + vRatio * r * stride;
      __m128i left = zero;  // 16-bit column sums of the first eight source columns
      __m128i right = zero;
      for (std::uint32_t y = 0; y < vRatio; ++y) {
        const std::uint8_t* s = groupRow + y * stride;
        if (hRatio == 1) {
          const __m128i row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
          left = _mm_add_epi16(left, _mm_unpacklo_epi8(row, zero));
        } else {
          const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
          left = _mm_add_epi16(left, _mm_unpacklo_epi8(row, zero));
          right = _mm_add_epi16(right, _mm_unpackhi_epi8(row, zero));
        }
      }
      __m128i words;
      if (hRatio == 1) {
        words = _mm_srl_epi16(left, count);
      } else {
        // Neighbouring columns summed in pairs, in 32 bits.
        words = _mm_packs_epi32(_mm_sra_epi32(_mm_madd_epi16(left, ones), count),
                                _mm_sra_epi32(_mm_madd_epi16(right, ones), count));
      }
      _mm_storel_epi64(reinterpret_cast<__m128i*>(block + blockStride * r),
                       _mm_packus_epi16(words, words));
    }
    return;
  }
  const std::uint32_t divisor = hRatio * vRatio;
  for (std::uint32_t r = 0; r < 8; ++r) {
    const std::uint8_t* groupRow = origin + vRatio * r * stride;
    for (std::uint32_t c = 0; c < 8; ++c) {
      std::uint32_t sum = 0;
      for (std::uint32_t y = 0; y < vRatio; ++y) {
        const std::uint8_t* s = groupRow + y * stride + hRatio * c;
        for (std::uint32_t x = 0; x < hRatio; ++x) sum += s[x];
      }
      block[blockStride * r + c] = static_cast<std::uint8_t>(sum / divisor);
    }
  }
}

// Averages count blocks' groups side by side (block j's at origin + 8 * hRatio * j) into the
// blocks at out + 8 * j, rows outStride apart, with the averaging the ratios call for.
void AverageBlocks(const std::uint8_t* origin, std::size_t stride, std::uint32_t hRatio,
                   std::uint32_t vRatio, std::uint32_t count, std::uint8_t* out,
                   std::size_t outStride) {
  if (hRatio == 2 && vRatio == 2) {
    for (std::uint32_t j = 0; j < count; ++j) {
      AverageSquares(origin + 16 * j, stride, out + 8 * j, outStride);
    }
    return;
  }
  for (std::uint32_t j = 0; j < count; ++j) {
    AverageGroups(origin + 8 * hRatio * j, stride, hRatio, vRatio, out + 8 * j, outStride);
  }
}

}  // namespace

void JpegEncoderComponent::SetHorizontalFrequency(std::uint32_t value) {
  QUORVANTE_ASSERT(value <= JPEGMAXSAMPLINGFREQUENCY && value >= JPEGMINSAMPLINGFREQUENCY,
                   "jpgencodercomponent");
  horizontalFrequency = value;
}

void JpegEncoderComponent::SetVerticalFrequency(std::uint32_t value) {
  QUORVANTE_ASSERT(value <= JPEGMAXSAMPLINGFREQUENCY && value >= JPEGMINSAMPLINGFREQUENCY,
                   "jpgencodercomponent");
  verticalFrequency = value;
}

void JpegEncoderComponent::SetSizes(std::uint32_t imageWidth, std::uint32_t imageHeight,
                                    std::uint32_t maxH, std::uint32_t maxV) {
  ReleaseDataUnits();
  sampleColumns = RoundUpToMcu(imageWidth, maxH);
  sampleRows = RoundUpToMcu(imageHeight, maxV);
  dataUnitRows = verticalFrequency * sampleRows / 8 / maxV;
  dataUnitColumns = horizontalFrequency * sampleColumns / 8 / maxH;
  // The component's own size, rounded up to whole samples and then to whole blocks.
  scanColumns = (imageWidth * horizontalFrequency + 8 * maxH - 1) / (8 * maxH);
  scanRows = (imageHeight * verticalFrequency + 8 * maxV - 1) / (8 * maxV);
}

void JpegEncoderComponent::AllocateSamples(std::uint32_t imageWidth, std::uint32_t imageHeight,
                                           std::uint32_t maxH, std::uint32_t maxV) {
  SetSizes(imageWidth, imageHeight, maxH, maxV);
  // The plane goes at the end of a buffer large enough for either; data-unit row i then ends
  // no later than plane block row i + 1 begins.
  const std::size_t planeBytes = static_cast<std::size_t>(sampleRows) * sampleColumns;
  const std::size_t unitBytes = static_cast<std::size_t>(dataUnitRows) * dataUnitColumns *
                                kDataUnitSize * sizeof(std::int16_t);
  const std::size_t bufferBytes =
      (planeBytes > unitBytes ? planeBytes + 1 : unitBytes) & ~std::size_t{1};
  dataUnits.reset(new std::int16_t[bufferBytes / sizeof(std::int16_t)]);
  PreferLargePages(dataUnits.get(), bufferBytes);
  shownUnits = dataUnits.get();
  samples = reinterpret_cast<std::uint8_t*>(dataUnits.get()) + bufferBytes - planeBytes;
}

void JpegEncoderComponent::AllocateDataUnits(std::uint32_t rows, std::uint32_t columns) {
  ReleaseDataUnits();
  dataUnitRows = rows;
  dataUnitColumns = columns;
  const std::size_t units = static_cast<std::size_t>(rows) * columns * kDataUnitSize;
  dataUnits.reset(new std::int16_t[units]);
  PreferLargePages(dataUnits.get(), units * sizeof(std::int16_t));
  shownUnits = dataUnits.get();
}

void JpegEncoderComponent::ReleaseDataUnits() {
  samples = nullptr;
  dataUnits.reset();
  bandSlots = 0;
  shownUnits = nullptr;
  firstUnitRow = 0;
}

void JpegEncoderComponent::BuildDataUnits(std::uint32_t maxH, std::uint32_t maxV,
                                          const std::function<void()>& rowDone) {
  const std::uint32_t vRatio = maxV / verticalFrequency;
  const std::uint32_t hRatio = maxH / horizontalFrequency;
  const std::size_t planeRowBytes = 8 * vRatio * sampleColumns;  // the plane rows of a unit row
  const std::size_t unitRowBytes = std::size_t{dataUnitColumns} * kDataUnitSize * 2;
  const std::size_t planeOffset =
      static_cast<std::size_t>(samples - reinterpret_cast<std::uint8_t*>(dataUnits.get()));
  std::vector<std::uint8_t> staging;  // a plane row the unit row would overwrite before use

  for (std::uint32_t i = 0; i < dataUnitRows; ++i) {
    const std::uint8_t* planeRow = samples + i * planeRowBytes;
    if ((i + 1) * unitRowBytes > planeOffset + i * planeRowBytes) {
      staging.assign(planeRow, planeRow + planeRowBytes);
      planeRow = staging.data();
    }
    TransformUnitRow(planeRow, i, hRatio, vRatio);
    rowDone();
  }
  samples = nullptr;  // the plane's memory now holds the data units
}

std::int16_t* JpegEncoderComponent::UnitRowStorage(std::uint32_t row) const {
  std::size_t index = row;
  if (bandSlots != 0) {
    index = row / verticalFrequency % bandSlots * verticalFrequency + row % verticalFrequency;
  }
  return dataUnits.get() + index * dataUnitColumns * kDataUnitSize;
}

void JpegEncoderComponent::TransformUnitRow(const std::uint8_t* planeRow, std::uint32_t row,
                                            std::uint32_t hRatio, std::uint32_t vRatio) const {
  const std::size_t stride = sampleColumns;
  std::int16_t* units = UnitRowStorage(row);
  if (hRatio * vRatio == 1) {
    ForwardDctRow(planeRow, stride, dataUnitColumns, *transformTable, units);
    return;
  }
  // The groups are averaged into a few blocks side by side at a time, which are then
  // transformed as a row.
  constexpr std::uint32_t kBlocks = 16;
  constexpr std::size_t kAveragedStride = 8 * kBlocks;
  std::uint8_t averaged[8 * kAveragedStride];
  for (std::uint32_t first = 0; first < dataUnitColumns; first += kBlocks) {
    const std::uint32_t count = std::min(kBlocks, dataUnitColumns - first);
    AverageBlocks(planeRow + std::size_t{8} * hRatio * first, stride, hRatio, vRatio, count,
                  averaged, kAveragedStride);
    ForwardDctRow(averaged, kAveragedStride, count, *transformTable,
                  units + std::size_t{first} * kDataUnitSize);
  }
}

void JpegEncoderComponent::AllocateBand(std::uint32_t imageWidth, std::uint32_t imageHeight,
                                        std::uint32_t maxH, std::uint32_t maxV,
                                        std::uint32_t slots) {
  SetSizes(imageWidth, imageHeight, maxH, maxV);
  bandSlots = slots;
  dataUnits.reset(
      new std::int16_t[std::size_t{slots} * verticalFrequency * dataUnitColumns * kDataUnitSize]);
}

void JpegEncoderComponent::BuildBand(const std::uint8_t* plane, std::uint32_t mcuRow,
                                     std::uint32_t maxH, std::uint32_t maxV) const {
  const std::uint32_t vRatio = maxV / verticalFrequency;
  const std::uint32_t hRatio = maxH / horizontalFrequency;
  for (std::uint32_t y = 0; y < verticalFrequency; ++y) {
    TransformUnitRow(plane + std::size_t{8} * vRatio * y * sampleColumns,
                     mcuRow * verticalFrequency + y, hRatio, vRatio);
  }
}

void JpegEncoderComponent::BuildBandRow(const std::uint8_t* plane, std::uint32_t row) const {
  TransformUnitRow(plane, row, 1, 1);
}

void JpegEncoderComponent::BuildBandDc(const std::uint8_t* plane, std::uint32_t row) const {
  std::int16_t* units = UnitRowStorage(row);
  for (std::uint32_t j = 0; j < dataUnitColumns; ++j) {
    units[std::size_t{j} * kDataUnitSize] =
        ForwardDctDc(plane + 8 * j, sampleColumns, *transformTable);
  }
}

void JpegEncoderComponent::ShowBand(std::uint32_t mcuRow) {
  firstUnitRow = mcuRow * verticalFrequency;
  shownUnits = UnitRowStorage(firstUnitRow);
}

void JpegEncoderComponent::TransformBlock(const std::uint8_t* block, std::size_t stride,
                                          std::uint32_t row, std::uint32_t column) const {
  ForwardDct(block, stride, *transformTable,
             UnitRowStorage(row) + std::size_t{column} * kDataUnitSize);
}

}  // namespace Quorvante

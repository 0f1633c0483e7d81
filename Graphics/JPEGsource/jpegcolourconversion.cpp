#include "Graphics/JPEGsource/jpegcolourconversion.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "Graphics/JPEGsource/jpegprogressmeter.h"
#include "Graphics/JPEGsource/jpegrowworkers.h"
#include "Graphics/JPEGsource/jpgencodercomponent.h"
#include "Graphics/JPEGsource/jpgforwarddct.h"
#include "Graphics/pixelrows.h"

namespace Quorvante {

namespace {

// Image rows a worker converts at a time: enough to make waking it up worth while.
constexpr std::uint32_t kRowsPerBand = 16;

// Eight pixels of one output at a time. The 16-bit products and their sums are exact in
// 32 bits, and the two saturating packs clamp to 0..255 after the shift, so the samples are
// those of the scalar conversion.
class ColourWeights {
 public:
  // Weights of blue, green, red (and 0 for alpha), the pixel's byte order in memory.
  ColourWeights(std::int16_t blue, std::int16_t green, std::int16_t red, std::int32_t constant)
      : weights(_mm_setr_epi16(blue, green, red, 0, blue, green, red, 0)),
        offset(_mm_set1_epi32(constant)) {}

  // Four pixels, widened to 16 bits as two halves, to four 32-bit samples.
  __m128i Convert4(__m128i low, __m128i high) const {
    const __m128 t0 = _mm_castsi128_ps(_mm_madd_epi16(low, weights));
    const __m128 t1 = _mm_castsi128_ps(_mm_madd_epi16(high, weights));
    const __m128i blueGreen = _mm_castps_si128(_mm_shuffle_ps(t0, t1, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i redAlpha = _mm_castps_si128(_mm_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(blueGreen, redAlpha), offset), 12);
  }

  void Convert8(const __m128i (&halves)[4], std::uint8_t* out) const {
    const __m128i words =
        _mm_packs_epi32(Convert4(halves[0], halves[1]), Convert4(halves[2], halves[3]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
  }

 private:
  __m128i weights;
  __m128i offset;
};

// Converts the pixels of one row from column on in groups of eight into the planes that are not
// null; returns the column after the last one converted.
std::uint32_t ConvertRowInGroups(const Pixel* pixels, std::uint32_t column, std::uint32_t width,
                                 std::uint8_t* y, std::uint8_t* cb, std::uint8_t* cr) {
  static const ColourWeights kY(466, 2404, 1224, 2048);
  static const ColourWeights kCb(2048, -1357, -690, 526336);
  static const ColourWeights kCr(-333, -1714, 2048, 526336);
  const __m128i zero = _mm_setzero_si128();
  for (; column + 8 <= width; column += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + column));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + column + 4));
    const __m128i halves[4] = {_mm_unpacklo_epi8(a, zero), _mm_unpackhi_epi8(a, zero),
                               _mm_unpacklo_epi8(b, zero), _mm_unpackhi_epi8(b, zero)};
    if (y != nullptr) kY.Convert8(halves, y + column);
    if (cb != nullptr) kCb.Convert8(halves, cb + column);
    if (cr != nullptr) kCr.Convert8(halves, cr + column);
  }
  return column;
}

// Converts a row of width pixels into columns samples of each plane that is not null,
// padding with the row's last pixel.
void ConvertImageRow(const Pixel* pixel, std::uint32_t width, std::size_t columns,
                     std::uint8_t* yRow, std::uint8_t* cbRow, std::uint8_t* crRow) {
  std::uint32_t column = 0;
#if QUORVANTE_AVX_PATHS
  static const bool wide = UseAvx2();
  if (wide) column = colour_conversion_paths::Avx2(pixel, width, yRow, cbRow, crRow);
#endif
  static const bool groups = UseSse2Colour();
  if (groups) column = ConvertRowInGroups(pixel, column, width, yRow, cbRow, crRow);
  for (; column < width; ++column) {
    const Pixel p = pixel[column];
    const std::uint8_t red = PixelRed(p);
    const std::uint8_t green = PixelGreen(p);
    const std::uint8_t blue = PixelBlue(p);
    if (yRow != nullptr) yRow[column] = RgbToY(red, green, blue);
    if (cbRow != nullptr) cbRow[column] = RgbToCb(red, green, blue);
    if (crRow != nullptr) crRow[column] = RgbToCr(red, green, blue);
  }
  const std::size_t padding = columns - width;
  for (std::uint8_t* plane : {yRow, cbRow, crRow}) {
    if (plane != nullptr) std::memset(plane + width, plane[width - 1], padding);
  }
}

}  // namespace

void ConvertColourRows(PixelRows& image, std::uint32_t firstRow, std::uint32_t rowCount,
                       std::size_t columns, std::uint8_t* y, std::uint8_t* cb, std::uint8_t* cr,
                       Pixel* buffer) {
  const std::uint32_t width = static_cast<std::uint32_t>(image.Width());
  const std::uint32_t last = static_cast<std::uint32_t>(image.Height()) - 1;
  // Rows below the image repeat its last row, so only those within it are read.
  const std::uint32_t from = std::min(firstRow, last);
  const std::uint32_t inImage = std::min(rowCount, last - from + 1);
  const Pixel* pixels = image.Rows(from, inImage, buffer);
  auto rowOf = [columns](std::uint8_t* plane, std::uint32_t r) {
    return plane == nullptr ? nullptr : plane + r * columns;
  };
  for (std::uint32_t r = 0; r < rowCount; ++r) {
    const std::uint32_t row = std::min(firstRow + r, last) - from;
    ConvertImageRow(pixels + std::size_t{row} * width, width, columns, rowOf(y, r), rowOf(cb, r),
                    rowOf(cr, r));
  }
}

void ConvertColour(JpegProgressTarget& progress, PixelRows& image, std::uint32_t maxH,
                   std::uint32_t maxV, JpegEncoderComponent& y, JpegEncoderComponent& cb,
                   JpegEncoderComponent& cr, std::uint32_t threads) {
  const std::uint32_t width = static_cast<std::uint32_t>(image.Width());
  const std::uint32_t height = static_cast<std::uint32_t>(image.Height());
  ProgressMeter meter(progress, height);

  y.AllocateSamples(width, height, maxH, maxV);
  cb.AllocateSamples(width, height, maxH, maxV);
  cr.AllocateSamples(width, height, maxH, maxV);
  const std::size_t columns = y.SampleColumns();
  const std::uint32_t rows = y.SampleRows();

  // Bands of image rows, each reported row by row once converted.
  const std::uint32_t bands = (height + kRowsPerBand - 1) / kRowsPerBand;
  const PixelRowBuffers buffers(image, threads, kRowsPerBand);
  RowWorkers workers(threads, bands, bands, [&](std::uint32_t band, std::uint32_t maker) {
    const std::uint32_t first = band * kRowsPerBand;
    const std::uint32_t count = first + kRowsPerBand < height ? kRowsPerBand : height - first;
    ConvertColourRows(image, first, count, columns, y.Samples() + first * columns,
                      cb.Samples() + first * columns, cr.Samples() + first * columns,
                      buffers.For(maker));
  });
  for (std::uint32_t row = 0; row < height; ++row) {
    if (row % kRowsPerBand == 0) workers.Take(row / kRowsPerBand);
    meter.Step();
  }

  // Pad to whole MCUs with copies of the last image row.
  for (JpegEncoderComponent* c : {&y, &cb, &cr}) {
    const std::uint8_t* last = c->Samples() + (height - 1) * columns;
    for (std::uint32_t row = height; row < rows; ++row) {
      std::memcpy(c->Samples() + row * columns, last, columns);
    }
  }
  meter.Finish();
}

void ConvertGrayscale(JpegProgressTarget& progress, PixelRows& image, JpegEncoderComponent& y,
                      std::uint32_t threads) {
  const std::uint32_t width = static_cast<std::uint32_t>(image.Width());
  const std::uint32_t height = static_cast<std::uint32_t>(image.Height());
  const std::uint32_t rows = (height + 7) / 8;
  const std::uint32_t columns = (width + 7) / 8;
  y.AllocateDataUnits(rows, columns);
  y.SetScanSize(rows, columns);
  ProgressMeter meter(progress, rows);

  const PixelRowBuffers buffers(image, threads, 8);
  RowWorkers workers(threads, rows, rows, [&](std::uint32_t i, std::uint32_t maker) {
    const std::uint32_t inImage = std::min(8u, height - 8 * i);
    const Pixel* pixels = image.Rows(8 * i, inImage, buffers.For(maker));
    SampleBlock block;
    for (std::uint32_t j = 0; j < columns; ++j) {
      for (std::uint32_t r = 0; r < 8; ++r) {
        const std::uint32_t imageRow = 8 * i + r;
        std::uint8_t* out = block + 8 * r;
        if (imageRow >= height) {
          std::memset(out, 128, 8);  // the level shift turns the padding into 0
          continue;
        }
        const Pixel* pixel = pixels + std::size_t{r} * width;
        for (std::uint32_t c = 0; c < 8; ++c) {
          const std::uint32_t imageColumn = 8 * j + c;
          if (imageColumn < width) {
            const Pixel p = pixel[imageColumn];
            out[c] = RgbToY(PixelRed(p), PixelGreen(p), PixelBlue(p));
          } else {
            out[c] = 128;
          }
        }
      }
      y.TransformBlock(block, 8, i, j);
    }
  });
  for (std::uint32_t i = 0; i < rows; ++i) {
    workers.Take(i);
    meter.Step();
  }
  meter.Finish();
}

}  // namespace Quorvante

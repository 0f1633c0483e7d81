// Conversion of the raster's RGB pixels into the samples of the Y, Cb and Cr components, in
// 12-bit fixed point.
#ifndef QUORVANTE_JPEGCOLOURCONVERSION_H
#define QUORVANTE_JPEGCOLOURCONVERSION_H

#include <cstddef>
#include <cstdint>

#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/pixelrows.h"

namespace Quorvante {

class JpegEncoderComponent;
class JpegProgressTarget;

namespace colour_detail {
// The weighted sum is shifted down by 12 bits (towards minus infinity) and clamped: the
// weights are the decimal constants times 4096, truncated, so pure blue and pure red reach
// 256 in Cb and Cr.
constexpr std::uint8_t Clamp(std::int32_t sum) {
  const std::int32_t value = sum >> 12;
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}
}  // namespace colour_detail

constexpr std::uint8_t RgbToY(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return colour_detail::Clamp(1224 * red + 2404 * green + 466 * blue + 2048);
}
constexpr std::uint8_t RgbToCb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return colour_detail::Clamp(-690 * red - 1357 * green + 2048 * blue + 526336);
}
constexpr std::uint8_t RgbToCr(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return colour_detail::Clamp(2048 * red - 1714 * green - 333 * blue + 526336);
}

// Fills the sample planes of y, cb and cr (sized to whole MCUs of maxH x maxV) from the
// picture's rows, padding right and bottom with copies of the last column and row; on threads
// threads, reporting from the calling thread.
void ConvertColour(JpegProgressTarget& progress, PixelRows& image, std::uint32_t maxH,
                   std::uint32_t maxV, JpegEncoderComponent& y, JpegEncoderComponent& cb,
                   JpegEncoderComponent& cr, std::uint32_t threads);

// Converts rowCount image rows from firstRow on into the planes y, cb and cr that are not
// null, rows of columns samples each, padding as ConvertColour does; buffer holds rowCount
// rows where the picture's rows are read into one (PixelRowBuffers).
void ConvertColourRows(PixelRows& image, std::uint32_t firstRow, std::uint32_t rowCount,
                       std::size_t columns, std::uint8_t* y, std::uint8_t* cb, std::uint8_t* cr,
                       Pixel* buffer);

// The wider conversion ConvertColourRows takes where UseAvx2 allows: whole groups of sixteen
// pixels of a row into the planes that are not null; returns how many pixels it converted.
namespace colour_conversion_paths {
#if QUORVANTE_AVX_PATHS
std::uint32_t Avx2(const Pixel* pixels, std::uint32_t width, std::uint8_t* y, std::uint8_t* cb,
                   std::uint8_t* cr);
#endif
}  // namespace colour_conversion_paths

// Builds y's data units straight from the image's luminance, padding with the value 128; on
// threads threads, reporting from the calling thread.
void ConvertGrayscale(JpegProgressTarget& progress, PixelRows& image, JpegEncoderComponent& y,
                      std::uint32_t threads);

}  // namespace Quorvante

#endif

// The sizes of a BMP file, worked out before anything is written: the file's size fields are
// 32 bits wide, so a picture whose file would not fit is refused rather than written with a
// wrapped size.
#ifndef QUORVANTE_BMPLAYOUT_H
#define QUORVANTE_BMPLAYOUT_H

#include <cstdint>

namespace Quorvante {

constexpr std::uint32_t kBmpFileHeaderSize = 14;
constexpr std::uint32_t kBmpInfoHeaderSize = 40;  // BITMAPINFOHEADER, 24 bits
constexpr std::uint32_t kBmpV4HeaderSize = 108;   // BITMAPV4HEADER with masks, 16 and 32 bits

struct BmpLayout {
  std::uint32_t headerSize;  // the information header: 40 for 24 bits, 108 otherwise
  std::uint32_t stride;      // bytes per pixel row, fill included
  std::uint32_t fileSize;    // headers and pixel data
};

// Throws BmpError (bmperror.h) "Empty Image" for a size of 0 and "Image Too Large" when a row
// or the file would not fit a 32-bit size field. bitsPerPixel is 16, 24 or 32.
BmpLayout BmpLayoutOf(std::uint32_t width, std::uint32_t height, std::int32_t bitsPerPixel);

}  // namespace Quorvante

#endif

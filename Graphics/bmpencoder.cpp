#include "Graphics/bmpencoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <fstream>
#include <ostream>
#include <vector>

#include "Graphics/bmplayout.h"
#include "Graphics/rasterimage.h"
#include "Graphics/replacementfile.h"

namespace Quorvante {

namespace {

constexpr std::uint32_t kBitFieldsCompression = 3;
constexpr std::size_t kStreamBufferSize = 1 << 18;
const char kCannotWrite[] = "Cannot Write Output File";

// Little-endian stores into a header image, whatever the host's byte order.
void Put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

struct BitMasks {
  std::uint32_t red, green, blue;
};

// The stream's failure, with the system's reason for the write it refused.
[[noreturn]] void ThrowCannotWrite() {
  BmpEncoder::BmpError failure(kCannotWrite);
  failure.SetSystemError(errno);
  throw failure;
}

std::uint32_t RowPercent(std::uint32_t row, std::uint32_t height) {
  return static_cast<std::uint32_t>(std::uint64_t{row} * 100 / height);
}

// Each row must be in the stream before its progress report, so that a cancel keeps the rows
// written so far. The standard file buffer sends a write of a kilobyte or more straight to
// the system, one call per row; pieces below that fill the stream's large buffer instead, and
// the system sees a few large writes.
constexpr std::size_t kBufferedPiece = 512;

void WriteRow(std::ostream& stream, const std::uint8_t* row, std::size_t bytes) {
  for (std::size_t at = 0; at < bytes; at += kBufferedPiece) {
    const std::size_t piece = bytes - at < kBufferedPiece ? bytes - at : kBufferedPiece;
    stream.write(reinterpret_cast<const char*>(row + at), static_cast<std::streamsize>(piece));
  }
}

// Blue, green, red of width pixels, 3 bytes each: four pixels at a time as three 32-bit
// words (pixel values read as 0xAARRGGBB, stored little-endian like the raster itself).
void PackRow24(const Pixel* source, std::uint32_t width, std::uint8_t* out) {
  std::uint32_t c = 0;
  for (; c + 4 <= width; c += 4, out += 12) {
    const Pixel p0 = source[c], p1 = source[c + 1], p2 = source[c + 2], p3 = source[c + 3];
    const std::uint32_t words[3] = {(p0 & 0xFFFFFFu) | p1 << 24, (p1 >> 8 & 0xFFFFu) | p2 << 16,
                                    (p2 >> 16 & 0xFFu) | p3 << 8};
    std::memcpy(out, words, sizeof words);
  }
  for (; c < width; ++c, out += 3) {
    out[0] = PixelBlue(source[c]);
    out[1] = PixelGreen(source[c]);
    out[2] = PixelRed(source[c]);
  }
}

}  // namespace

void BmpEncoder::SetBitsPerPixel(std::int32_t bits) {
  if (bits != 16 && bits != 24 && bits != 32) throw BmpError("Invalid Bit Depth");
  bitsPerPixel = bits;
}

void BmpEncoder::WriteImageFile(const std::string& fileName, const RasterImage& image) {
  // A picture the format cannot hold leaves the folder untouched: not even a temporary file.
  BmpLayoutOf(static_cast<std::uint32_t>(image.Width()), static_cast<std::uint32_t>(image.Height()),
              bitsPerPixel);
  const bool replaced = WriteReplacing(fileName, [&](std::FILE* file) {
    // Rows are small writes; a large stream buffer turns them into large file writes.
    __gnu_cxx::stdio_filebuf<char> buffer(file, std::ios::out | std::ios::binary,
                                          kStreamBufferSize);
    std::ostream stream(&buffer);
    WriteImage(stream, image);
    stream.flush();
    if (stream.fail()) ThrowCannotWrite();
    return true;
  });
  // "Input" for the file being written: the text users and callers have always matched on.
  if (!replaced) {
    const int error = errno;
    ThrowWithReason(BmpError("Cannot Open Input File " + fileName), fileName, error);
  }
}

void BmpEncoder::WriteImage(std::ostream& stream, const RasterImage& image) {
  const auto width = static_cast<std::uint32_t>(image.Width());
  const auto height = static_cast<std::uint32_t>(image.Height());
  const BmpLayout layout = BmpLayoutOf(width, height, bitsPerPixel);
  const std::uint32_t stride = layout.stride;
  const std::uint32_t headerSize = layout.headerSize;

  std::uint8_t header[kBmpFileHeaderSize + kBmpV4HeaderSize] = {};
  Put16(header + 0, 0x4D42);  // "BM"
  Put32(header + 2, layout.fileSize);
  Put32(header + 10, kBmpFileHeaderSize + headerSize);
  std::uint8_t* info = header + kBmpFileHeaderSize;
  Put32(info + 0, headerSize);
  Put32(info + 4, width);
  Put16(info + 12, 1);  // planes
  Put16(info + 14, static_cast<std::uint32_t>(bitsPerPixel));
  if (bitsPerPixel == 24) {
    Put32(info + 8, height);  // positive: bottom row first
  } else {
    Put32(info + 8,
          static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)));  // top row first
    Put32(info + 16, kBitFieldsCompression);
    const BitMasks masks = bitsPerPixel == 16 ? BitMasks{0x7C00, 0x03E0, 0x001F}
                                              : BitMasks{0x00FF0000, 0x0000FF00, 0x000000FF};
    Put32(info + 40, masks.red);
    Put32(info + 44, masks.green);
    Put32(info + 48, masks.blue);
    // The 16-bit header declares this mask too, above its pixels' bits, as the encoder's
    // files always have; it selects nothing there.
    Put32(info + 52, alphaChannel ? 0xFF000000u : 0u);
  }
  stream.write(reinterpret_cast<const char*>(header), kBmpFileHeaderSize);
  stream.write(reinterpret_cast<const char*>(info), headerSize);

  ReportProgress(0);
  switch (bitsPerPixel) {
    case 16:
      WriteRows16(stream, image, stride);
      break;
    case 24:
      WriteRows24(stream, image, stride);
      break;
    default:  // 32: the raster's layout is the file's
      stream.write(reinterpret_cast<const char*>(image.Pixels()),
                   static_cast<std::streamsize>(width) * height * 4);
      break;
  }
  ReportProgress(100);
  if (stream.fail()) ThrowCannotWrite();
}

// Top row first, 5 bits a channel; each row goes out as one block with its fill bytes.
void BmpEncoder::WriteRows16(std::ostream& stream, const RasterImage& image, std::uint32_t stride) {
  const auto width = static_cast<std::uint32_t>(image.Width());
  const auto height = static_cast<std::uint32_t>(image.Height());
  std::vector<std::uint8_t> row(stride, 0);
  for (std::uint32_t r = 0; r < height; ++r) {
    const Pixel* source = image.PixelAt(static_cast<std::int32_t>(r * width));
    std::uint8_t* out = row.data();
    for (std::uint32_t c = 0; c < width; ++c, out += 2) {
      const Pixel p = source[c];
      Put16(out, (PixelBlue(p) >> 3u) | (PixelGreen(p) >> 3u) << 5 | (PixelRed(p) >> 3u) << 10);
    }
    WriteRow(stream, row.data(), stride);
    ReportProgress(RowPercent(r, height));
  }
}

// Bottom row first, blue, green, red; each row goes out as one block with its fill bytes. The
// reports give the row's place from the top, so they fall: kept, as the BMP save driver turns
// them round for the status line.
void BmpEncoder::WriteRows24(std::ostream& stream, const RasterImage& image, std::uint32_t stride) {
  const auto width = static_cast<std::uint32_t>(image.Width());
  const auto height = static_cast<std::uint32_t>(image.Height());
  std::vector<std::uint8_t> row(stride, 0);  // the fill bytes at the end stay 0
  for (std::uint32_t r = height; r-- > 0;) {
    PackRow24(image.PixelAt(static_cast<std::int32_t>(r * width)), width, row.data());
    WriteRow(stream, row.data(), stride);
    ReportProgress(RowPercent(r, height));
  }
}

}  // namespace Quorvante

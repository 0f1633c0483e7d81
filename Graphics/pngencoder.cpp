#include "Graphics/pngencoder.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <functional>

#include "Graphics/rasterimage.h"
#include "Graphics/replacementfile.h"

namespace Quorvante {

namespace {

// The one text of every failed PNG write, as the system has always shown it.
const char kCannotSave[] = "Error saving PNG file!";

// The file's gamma, 1/2.2, which libpng stores as 45455.
constexpr double kFileGamma = 1 / 2.2;
// pHYs: 72 pixels per unit both ways, no unit, so it states only that pixels are square.
constexpr png_uint_32 kPixelsPerUnit = 72;

// Why the encoding stopped short, when it did.
enum class Outcome { kWhole, kFailed, kAbandoned };

// Everything from the creation of libpng's write structure to its release. libpng's error
// handler returns here by longjmp, so this frame holds no object with a destructor; a cancel
// thrown by the progress function releases the structures on its way out.
Outcome EncodeImage(std::FILE* file, const RasterImage& image, int level, DrawnRows* drawn,
                    const std::function<void(std::uint32_t)>& rowWritten) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return Outcome::kFailed;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return Outcome::kFailed;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Outcome::kFailed;
  }
  const auto width = static_cast<png_uint_32>(image.Width());
  const auto height = static_cast<png_uint_32>(image.Height());
  png_init_io(png, file);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, kFileGamma);
  png_set_pHYs(png, info, kPixelsPerUnit, kPixelsPerUnit, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  // The raster's pixels are blue, green, red and a spare byte: libpng takes them as they are.
  png_set_packing(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  try {
    // Rows [0, drawnRows) may be written; a picture still being drawn has none yet.
    std::int32_t drawnRows = drawn ? 0 : static_cast<std::int32_t>(height);
    for (png_uint_32 row = 0; row < height; ++row) {
      if (static_cast<std::int32_t>(row) == drawnRows) {
        drawnRows = drawn->WaitBeyond(drawnRows);
        if (drawnRows < 0) {
          png_destroy_write_struct(&png, &info);
          return Outcome::kAbandoned;
        }
      }
      png_write_row(png, reinterpret_cast<png_const_bytep>(image.Pixels() +
                                                           std::size_t{row} * std::size_t{width}));
      rowWritten(static_cast<std::uint32_t>(std::uint64_t{row} * 100 / height));
    }
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return Outcome::kWhole;
}

}  // namespace

void PngEncoder::SetCompressionLevel(int value) {
  level = value >= 0 && value <= 9 ? value : kDefaultLevel;
}

void PngEncoder::CheckImageSize(std::int32_t width, std::int32_t height) {
  if (width > kMaxSide || height > kMaxSide) throw PngError("Image Too Large");
}

void PngEncoder::WriteImageFile(const std::string& fileName, const RasterImage& image) {
  // A picture PNG cannot hold leaves the folder untouched: not even a temporary file.
  if (image.Width() <= 0 || image.Height() <= 0) throw PngError(kCannotSave);
  CheckImageSize(image.Width(), image.Height());
  // kWhole until the encoding says otherwise: a file that could not be opened, closed or put
  // in place leaves its reason in errno.
  Outcome outcome = Outcome::kWhole;
  int error = 0;
  const bool replaced = WriteReplacing(fileName, [&](std::FILE* stream) {
    errno = 0;
    outcome = EncodeImage(stream, image, level, drawn,
                          [this](std::uint32_t percent) { CallProgressFunction(1, 1, percent); });
    // A failed write leaves its reason in errno as libpng's handler jumps back.
    error = errno;
    return outcome == Outcome::kWhole;
  });
  if (replaced) return;
  if (outcome == Outcome::kWhole) error = errno;
  PngError failure(kCannotSave);
  if (outcome == Outcome::kAbandoned) throw failure;
  ThrowWithReason(failure, fileName, error);
}

}  // namespace Quorvante

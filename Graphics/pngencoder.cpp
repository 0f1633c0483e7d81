#include "Graphics/pngencoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "Graphics/replacementfile.h"

namespace {

// The file's gamma, 1/2.2, which libpng stores as 45455.
constexpr double kFileGamma = 1 / 2.2;
// pHYs: 72 pixels per unit both ways, no unit, so it states only that pixels are square.
constexpr png_uint_32 kPixelsPerUnit = 72;

int ZlibLevel(int level) {
  return level >= 0 && level <= 9 ? level : kPngDefaultLevel;
}

// Everything from the creation of libpng's write structure to its release. libpng's error
// handler returns here by longjmp, so this frame holds no object with a destructor.
bool EncodeImage(std::FILE* file, const Quorvante::RasterImage& image, int level,
                 PngProgress& progress, DrawnRows* drawn) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  progress.Started();
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const auto width = static_cast<png_uint_32>(image.Width());
  const auto height = static_cast<png_uint_32>(image.Height());
  png_init_io(png, file);
  png_set_compression_level(png, ZlibLevel(level));
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, kFileGamma);
  png_set_pHYs(png, info, kPixelsPerUnit, kPixelsPerUnit, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  // The raster's pixels are blue, green, red and a spare byte: libpng takes them as they are.
  png_set_packing(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  // Rows [0, drawnRows) may be written; a picture still being drawn has none yet.
  std::int32_t drawnRows = drawn ? 0 : static_cast<std::int32_t>(height);
  for (png_uint_32 row = 0; row < height; ++row) {
    if (static_cast<std::int32_t>(row) == drawnRows) {
      drawnRows = drawn->WaitBeyond(drawnRows);
      if (drawnRows < 0) {
        png_destroy_write_struct(&png, &info);
        return false;
      }
    }
    png_write_row(png, reinterpret_cast<png_const_bytep>(image.Pixels() +
                                                         std::size_t{row} * std::size_t{width}));
    progress.RowWritten(static_cast<std::uint32_t>(std::uint64_t{row} * 100 / height));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngFile(const std::string& fileName, const Quorvante::RasterImage& image, int level,
                  PngProgress& progress, DrawnRows* drawn) {
  // PNG holds no empty image: refused before anything is created.
  if (image.Width() <= 0 || image.Height() <= 0) return false;
  return Quorvante::WriteReplacing(fileName, [&](std::FILE* stream) {
    return EncodeImage(stream, image, level, progress, drawn);
  });
}

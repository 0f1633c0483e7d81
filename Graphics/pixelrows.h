// Where an encoder's pixels come from, a few rows at a time: a raster in memory, or a file
// read as its rows are needed, so that a picture on disk is never held whole.
#ifndef QUORVANTE_PIXELROWS_H
#define QUORVANTE_PIXELROWS_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Graphics/rasterimage.h"

namespace Quorvante {

class PixelRows {
 public:
  PixelRows(std::int32_t pixelWidth, std::int32_t pixelHeight)
      : width(pixelWidth), height(pixelHeight) {}
  virtual ~PixelRows() = default;
  PixelRows(const PixelRows&) = delete;
  PixelRows& operator=(const PixelRows&) = delete;

  std::int32_t Width() const { return width; }
  std::int32_t Height() const { return height; }

  // Whether Rows reads into the caller's buffer; a caller that knows it does not need one
  // passes none.
  virtual bool ReadsIntoBuffer() const = 0;
  // Rows first to first + count - 1, all within the picture, each Width() pixels in the
  // raster's layout, one after the other: where they already lie, or else read into buffer
  // (room for count rows). Several threads may read at once, each into a buffer of its own.
  // Throws when the rows cannot be had.
  virtual const Pixel* Rows(std::uint32_t first, std::uint32_t count, Pixel* buffer) = 0;

 private:
  std::int32_t width;
  std::int32_t height;
};

// The rows of a raster, in place.
class RasterRows final : public PixelRows {
 public:
  explicit RasterRows(const RasterImage& image)
      : PixelRows(image.Width(), image.Height()), pixels(image.Pixels()) {}
  bool ReadsIntoBuffer() const override { return false; }
  const Pixel* Rows(std::uint32_t first, std::uint32_t, Pixel*) override {
    return pixels + static_cast<std::size_t>(first) * static_cast<std::uint32_t>(Width());
  }

 private:
  const Pixel* pixels;
};

// A buffer of rowCount rows for each of readers threads reading a source, or none where the
// source reads in place.
class PixelRowBuffers {
 public:
  PixelRowBuffers(const PixelRows& rows, std::uint32_t readers, std::uint32_t rowCount)
      : perReader(rows.ReadsIntoBuffer()
                      ? std::size_t{rowCount} * static_cast<std::uint32_t>(rows.Width())
                      : 0),
        pixels(perReader == 0 ? nullptr : new Pixel[perReader * readers]) {}
  Pixel* For(std::uint32_t reader) const {
    return pixels == nullptr ? nullptr : pixels.get() + perReader * reader;
  }

 private:
  std::size_t perReader;
  std::unique_ptr<Pixel[]> pixels;
};

}  // namespace Quorvante

#endif

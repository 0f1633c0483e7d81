/*
 * Owns one heap array of width x height pixels, its size checked before any allocation; copies
 * duplicate the array, moves hand the pointer over and empty the source, and each resize frees the
 * old array first.
 */
#include "Graphics/rasterimage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Quorvante {

namespace {

// The pixel count must fit the 32-bit count field and its byte size the address space.
std::int32_t CheckedPixelCount(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) throw std::length_error("RasterImage: negative size");
  // Both factors are below 2^31, so the 64-bit product cannot overflow; 50000 x 50000 = 2.5e9
  // exceeds the int32 limit and throws.
  const std::uint64_t count =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const std::uint64_t maxBytes = std::numeric_limits<std::ptrdiff_t>::max();
  if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
      count > maxBytes / sizeof(Pixel)) {
    throw std::length_error("RasterImage: size too large");
  }
  return static_cast<std::int32_t>(count);
}

}  // namespace

RasterImage::RasterImage(std::int32_t width_, std::int32_t height_, Pixel fill) {
  SetSizeUnfilled(width_, height_);
  std::fill(pixels, pixels + pixelCount, fill);
}

RasterImage::RasterImage(const RasterImage& other) {
  CopyFrom(other);
}

RasterImage& RasterImage::operator=(const RasterImage& other) {
  if (this != &other) {
    // Cleared first, so CopyFrom fills an empty image and a throwing allocation leaves it empty.
    Clear();
    CopyFrom(other);
  }
  return *this;
}

RasterImage::RasterImage(RasterImage&& other) noexcept {
  TakeFrom(other);
}

RasterImage& RasterImage::operator=(RasterImage&& other) noexcept {
  if (this != &other) {
    Clear();
    TakeFrom(other);
  }
  return *this;
}

RasterImage::~RasterImage() {
  delete[] pixels;
}

void RasterImage::SetSize(std::int32_t width_, std::int32_t height_) {
  SetSizeUnfilled(width_, height_);
  std::fill(pixels, pixels + pixelCount, Pixel{0});
}

void RasterImage::SetSizeUnfilled(std::int32_t width_, std::int32_t height_) {
  // Checked before the old array is freed, so a rejected size leaves the image unchanged.
  const std::int32_t count = CheckedPixelCount(width_, height_);
  delete[] pixels;
  // Emptied before the allocation, so a throwing new leaves a 0 x 0 image instead of a freed
  // pointer.
  pixels = nullptr;
  width = height = pixelCount = 0;
  pixels = new Pixel[static_cast<std::size_t>(count)];
  width = width_;
  height = height_;
  pixelCount = count;
}

void RasterImage::Clear() {
  delete[] pixels;
  pixels = nullptr;
  width = height = pixelCount = 0;
}

void RasterImage::CopyFrom(const RasterImage& other) {
  // An empty source leaves this image 0 x 0, as construction or Clear left it.
  if (other.pixels == nullptr) return;
  const std::size_t count = static_cast<std::size_t>(other.width) * other.height;
  pixels = new Pixel[count];
  std::memcpy(pixels, other.pixels, count * sizeof(Pixel));
  width = other.width;
  height = other.height;
  pixelCount = other.pixelCount;
}

void RasterImage::TakeFrom(RasterImage& other) noexcept {
  width = other.width;
  height = other.height;
  pixelCount = other.pixelCount;
  pixels = other.pixels;
  // The source stays a valid empty image whose destructor deletes nothing.
  other.width = other.height = other.pixelCount = 0;
  other.pixels = nullptr;
}

}  // namespace Quorvante

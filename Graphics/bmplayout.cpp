#include "Graphics/bmplayout.h"

#include "Graphics/bmperror.h"

namespace Quorvante {

namespace {
constexpr std::uint64_t kMaxFieldValue = 0xFFFFFFFF;
}  // namespace

BmpLayout BmpLayoutOf(std::uint32_t width, std::uint32_t height, std::int32_t bitsPerPixel) {
  if (width == 0 || height == 0) throw BmpError("Empty Image");
  const std::uint32_t headerSize = bitsPerPixel == 24 ? kBmpInfoHeaderSize : kBmpV4HeaderSize;
  // 64-bit products: a 32-bit width times 4 bytes, times a 32-bit height, cannot wrap.
  const std::uint64_t stride = (std::uint64_t{width} * (bitsPerPixel / 8) + 3) & ~std::uint64_t{3};
  const std::uint64_t fileSize = stride * height + headerSize + kBmpFileHeaderSize;
  if (fileSize > kMaxFieldValue) throw BmpError("Image Too Large");
  return {headerSize, static_cast<std::uint32_t>(stride), static_cast<std::uint32_t>(fileSize)};
}

}  // namespace Quorvante

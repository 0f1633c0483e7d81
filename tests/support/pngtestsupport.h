// Test support: reads PNG files with libpng's own reader, independent of our writer, and lists
// their chunks as they lie in the file.
#ifndef RASQET_PNGTESTSUPPORT_H
#define RASQET_PNGTESTSUPPORT_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace PngSupport {

class PngCheckError : public std::runtime_error {
 public:
  explicit PngCheckError(const std::string& text) : std::runtime_error(text) {}
};

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top first, red, green, blue
  // 0xRRGGBB of one pixel.
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return std::uint32_t{rgb.at(i)} << 16 | std::uint32_t{rgb.at(i + 1)} << 8 | rgb.at(i + 2);
  }
};

// Decodes to 8-bit RGB; throws PngCheckError on anything libpng refuses or warns about.
DecodedPng DecodePng(const std::vector<std::uint8_t>& bytes);
DecodedPng DecodePngFile(const std::string& fileName);

struct PngChunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// The chunks after the signature, each checked for its CRC; throws PngCheckError if the file
// is not laid out as chunks.
std::vector<PngChunk> ReadPngChunks(const std::vector<std::uint8_t>& bytes);

std::uint32_t BigEndian32(const std::uint8_t* bytes);

}  // namespace PngSupport

#endif

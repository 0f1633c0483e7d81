/*
 * Decodes PNG bytes through libpng's simplified reader into packed 8-bit RGB, and separately walks
 * the raw chunk layout after the signature, checking each chunk's CRC with zlib. DecodePngFile
 * only loads a file and hands the bytes to DecodePng. Each path throws PngCheckError rather than
 * returning a partial result, so a test fails on anything libpng or the chunk walk rejects.
 */
#include "support/pngtestsupport.h"

#include <png.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace PngSupport {

// Most significant byte first, the order PNG uses for chunk lengths and CRCs; the caller must have
// four readable bytes at the pointer.
std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

DecodedPng DecodePng(const std::vector<std::uint8_t>& bytes) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw PngCheckError(std::string("libpng: ") + image.message);
  }
  // Set after the header read and before PNG_IMAGE_SIZE, so the buffer is sized at three bytes per
  // pixel: a 2x1 image gets 6 bytes.
  image.format = PNG_FORMAT_RGB;
  DecodedPng decoded;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  // A stride of 0 asks for packed rows, top row first.
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    throw PngCheckError(std::string("libpng: ") + image.message);
  }
  // A warning after a successful finish still counts as a failure.
  if (image.warning_or_error != 0) throw PngCheckError(std::string("libpng: ") + image.message);
  return decoded;
}

DecodedPng DecodePngFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw PngCheckError("cannot open " + fileName);
  return DecodePng(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

std::vector<PngChunk> ReadPngChunks(const std::vector<std::uint8_t>& bytes) {
  static const std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
    throw PngCheckError("no PNG signature");
  }
  std::vector<PngChunk> chunks;
  std::size_t at = 8;
  // Each chunk takes 12 bytes beyond its data (length, type, CRC); the subtractions below come
  // after this check, so they cannot wrap.
  while (at < bytes.size()) {
    if (bytes.size() - at < 12) throw PngCheckError("truncated chunk");
    const std::uint32_t length = BigEndian32(&bytes[at]);
    if (bytes.size() - at - 12 < length) throw PngCheckError("chunk longer than the file");
    PngChunk chunk;
    chunk.type.assign(bytes.begin() + at + 4, bytes.begin() + at + 8);
    chunk.data.assign(bytes.begin() + at + 8, bytes.begin() + at + 8 + length);
    const std::uint32_t crc = BigEndian32(&bytes[at + 8 + length]);
    // The CRC covers the type and data, not the length field.
    if (crc32(0, &bytes[at + 4], length + 4) != crc)
      throw PngCheckError("bad CRC in " + chunk.type);
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

}  // namespace PngSupport

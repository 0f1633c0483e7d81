#include "tools/pnmreader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/largepages.h"

#if QUORVANTE_AVX_PATHS
#include <immintrin.h>
#endif

namespace rasqet {

using Quorvante::Pixel;
using Quorvante::RasterImage;

namespace {

// A raster counts its pixels in 32 bits and its bytes in the address space.
constexpr std::uint64_t kMaxPixels =
    std::min<std::uint64_t>(std::numeric_limits<std::int32_t>::max(),
                            std::numeric_limits<std::ptrdiff_t>::max() / sizeof(Pixel));
// Header numbers past this are refused before they can wrap; every size fits a raster side.
constexpr std::uint64_t kMaxHeaderNumber = std::numeric_limits<std::int32_t>::max();
// Pixels are read and converted this many at a time: 192 KB of colour samples, which stay in
// the cache between the read and the conversion.
constexpr std::size_t kChunkPixels = std::size_t{1} << 16;

bool IsSpace(int ch) {
  return ch != EOF && std::isspace(ch);
}
bool IsDigit(int ch) {
  return ch >= '0' && ch <= '9';
}

// A header number: skips white space and '#' comments, reads decimal digits and the one
// white-space character that ends them.
std::uint32_t ReadHeaderNumber(std::streambuf& in, const char* what) {
  int ch = in.sbumpc();
  while (IsSpace(ch) || ch == '#') {
    if (ch == '#') {
      while (ch != EOF && ch != '\n') ch = in.sbumpc();
    }
    ch = in.sbumpc();
  }
  if (!IsDigit(ch)) throw PnmError(std::string("bad or missing ") + what);
  std::uint64_t value = 0;
  for (; IsDigit(ch); ch = in.sbumpc()) {
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    if (value > kMaxHeaderNumber) throw PnmError(std::string(what) + " too large");
  }
  if (!IsSpace(ch)) throw PnmError(std::string("bad ") + what);
  return static_cast<std::uint32_t>(value);
}

// Bytes between the read position and the end, when the stream can tell (a file, a string);
// nothing for a pipe or a terminal.
std::optional<std::uint64_t> BytesLeft(std::istream& in) {
  const std::istream::pos_type here = in.tellg();
  if (here == std::istream::pos_type(-1)) {
    in.clear();
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  const std::istream::pos_type end = in.tellg();
  in.clear();
  in.seekg(here);
  if (end == std::istream::pos_type(-1) || end < here || !in) {
    in.clear();
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(end - here);
}

// Reads exactly count bytes, or reports the file as cut short.
void ReadExactly(std::streambuf& in, std::uint8_t* to, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::streamsize chunk = static_cast<std::streamsize>(
        std::min<std::size_t>(count - got, std::numeric_limits<std::streamsize>::max()));
    const std::streamsize read = in.sgetn(reinterpret_cast<char*>(to + got), chunk);
    if (read <= 0) throw PnmError("file is truncated");
    got += static_cast<std::size_t>(read);
  }
}

#if QUORVANTE_AVX_PATHS
// Eight pixels a step, four from each half of the register: each half loads sixteen bytes of
// which it widens twelve, so a step reads four bytes past its pixels and the last pixels are
// left to the caller. Returns how many pixels it widened. The samples may lie further on in
// the same buffer (PnmFileRows): a step's stores end before the next step's loads begin.
__attribute__((target("avx2"))) std::size_t WidenColourAvx2(const std::uint8_t* from, Pixel* to,
                                                            std::size_t count) {
  // Blue, green, red of each pixel, then a zero byte (an index with its top bit set).
  const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1,
                                         0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  std::size_t i = 0;
  for (; i + 10 <= count; i += 8, from += 24) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 12));
    const __m256i samples = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_shuffle_epi8(samples, order));
  }
  return i;
}
#endif

void ConvertPixels(const std::uint8_t* from, Pixel* to, std::size_t count, bool grey) {
  if (grey) {
    for (std::size_t i = 0; i < count; ++i) to[i] = Pixel{from[i]} * 0x010101u;
    return;
  }
  std::size_t i = 0;
#if QUORVANTE_AVX_PATHS
  static const bool wide = Quorvante::UseAvx2();
  if (wide) {
    i = WidenColourAvx2(from, to, count);
    from += 3 * i;
  }
#endif
  // Each pixel from one four-byte load, red first in memory, so the byte-swapped word shifted
  // down by a byte is the pixel; the last one is read byte by byte, as its load would pass the
  // end of the samples.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a four-byte load puts red lowest");
  for (; i + 1 < count; ++i, from += 3) {
    std::uint32_t word;
    std::memcpy(&word, from, sizeof word);
    to[i] = __builtin_bswap32(word) >> 8;
  }
  for (; i < count; ++i, from += 3) {
    to[i] = Pixel{from[0]} << 16 | Pixel{from[1]} << 8 | Pixel{from[2]};
  }
}

void OpenPnm(const std::string& fileName, std::ifstream& in) {
  std::error_code ignored;
  if (std::filesystem::is_directory(fileName, ignored)) throw PnmError("cannot open: a folder");
  in.open(fileName, std::ios::binary);
  if (!in) throw PnmError(std::string("cannot open: ") + std::strerror(errno));
}

// A raster for the caller to set every pixel of.
RasterImage SizedRaster(std::uint32_t width, std::uint32_t height) {
  RasterImage image;
  try {
    image.SetSizeUnfilled(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  } catch (const std::length_error&) {
    throw PnmError("image too large");
  }
  Quorvante::PreferLargePages(image.Pixels(), std::size_t{width} * height * sizeof(Pixel));
  return image;
}

struct PnmHeader {
  bool grey = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

PnmHeader ReadPnmHeader(std::streambuf& source) {
  const int p = source.sbumpc();
  const int kind = source.sbumpc();
  if (p != 'P' || (kind != '5' && kind != '6')) {
    throw PnmError("not a binary PPM (P6) or PGM (P5) file");
  }
  PnmHeader header;
  header.grey = kind == '5';
  header.width = ReadHeaderNumber(source, "width");
  header.height = ReadHeaderNumber(source, "height");
  const std::uint32_t maxval = ReadHeaderNumber(source, "maxval");
  if (maxval != 255) throw PnmError("only maxval 255 is supported");
  if (header.width == 0 || header.height == 0) throw PnmError("image has no pixels");
  if (std::uint64_t{header.width} * header.height > kMaxPixels) {
    throw PnmError("image too large");
  }
  return header;
}

}  // namespace

RasterImage ReadPnm(std::istream& in) {
  std::streambuf& source = *in.rdbuf();
  const PnmHeader header = ReadPnmHeader(source);
  const bool grey = header.grey;
  const std::uint32_t width = header.width;
  const std::uint32_t height = header.height;
  const std::uint64_t pixels = std::uint64_t{width} * height;
  const std::size_t channels = grey ? 1 : 3;
  const std::uint64_t bytes = pixels * channels;

  // Memory is taken only for pixels that are there: a file's size is checked against its
  // header first, and an input of unknown length grows its buffer as bytes arrive.
  const std::optional<std::uint64_t> left = BytesLeft(in);
  if (left && *left < bytes) throw PnmError("file is truncated");
  if (!left) {
    // Kept in chunks as they arrive, each let go once its pixels are in the raster: memory
    // holds little more than the raster at any time, and no growing buffer is ever copied.
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    const std::size_t chunkBytes = kChunkPixels * channels;
    for (std::uint64_t have = 0; have < bytes; have += chunkBytes) {
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(bytes - have, chunkBytes));
      chunks.emplace_back(new std::uint8_t[step]);
      ReadExactly(source, chunks.back().get(), step);
    }
    RasterImage image = SizedRaster(width, height);
    std::size_t done = 0;
    for (auto& chunk : chunks) {
      const auto count =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunkPixels, pixels - done));
      ConvertPixels(chunk.get(), image.Pixels() + done, count, grey);
      chunk.reset();
      done += count;
    }
    return image;
  }
  RasterImage image = SizedRaster(width, height);
  std::vector<std::uint8_t> chunk(
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kChunkPixels * channels)));
  for (std::size_t done = 0; done < pixels;) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkPixels, pixels - done));
    ReadExactly(source, chunk.data(), count * channels);
    ConvertPixels(chunk.data(), image.Pixels() + done, count, grey);
    done += count;
  }
  return image;
}

RasterImage ReadPnm(const std::string& fileName) {
  std::ifstream in;
  OpenPnm(fileName, in);
  return ReadPnm(in);
}

std::unique_ptr<PnmFileRows> PnmFileRows::Open(const std::string& fileName) {
  // Only a regular file can be read at any row; anything else (a pipe, a folder) is left
  // unopened for ReadPnm, which reads a pipe from its start and refuses a folder.
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::status(fileName, ignored);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return nullptr;
  }
  std::ifstream in;
  OpenPnm(fileName, in);
  if (!BytesLeft(in)) return nullptr;
  const PnmHeader header = ReadPnmHeader(*in.rdbuf());
  const std::size_t channels = header.grey ? 1 : 3;
  const std::uint64_t bytes = std::uint64_t{header.width} * header.height * channels;
  const std::optional<std::uint64_t> left = BytesLeft(in);
  if (!left || *left < bytes) throw PnmError("file is truncated");
  const std::uint64_t start = static_cast<std::uint64_t>(in.tellg());
  return std::unique_ptr<PnmFileRows>(
      new PnmFileRows(std::move(in), header.width, header.height, header.grey, start));
}

PnmFileRows::PnmFileRows(std::ifstream&& in, std::uint32_t pixelWidth, std::uint32_t pixelHeight,
                         bool greyFile, std::uint64_t start)
    : PixelRows(static_cast<std::int32_t>(pixelWidth), static_cast<std::int32_t>(pixelHeight)),
      file(std::move(in)),
      grey(greyFile),
      samplesStart(start) {}

PnmFileRows::~PnmFileRows() = default;

const Pixel* PnmFileRows::Rows(std::uint32_t first, std::uint32_t count, Pixel* buffer) {
  const std::size_t pixels = std::size_t{count} * static_cast<std::uint32_t>(Width());
  const std::size_t channels = grey ? 1 : 3;
  // The samples are read into the end of the buffer and widened from the front in place: a
  // pixel's four bytes never reach samples not yet widened.
  auto* samples = reinterpret_cast<std::uint8_t*>(buffer) + pixels * (sizeof(Pixel) - channels);
  {
    const std::lock_guard<std::mutex> lock(reading);
    file.clear();
    file.seekg(static_cast<std::streamoff>(
        samplesStart + std::uint64_t{first} * static_cast<std::uint32_t>(Width()) * channels));
    if (!file) throw PnmError("cannot read: the file changed while it was read");
    ReadExactly(*file.rdbuf(), samples, pixels * channels);
  }
  ConvertPixels(samples, buffer, pixels, grey);
  return buffer;
}

}  // namespace rasqet

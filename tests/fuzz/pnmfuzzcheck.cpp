/*
 * Checks one fuzz input against the PNM reader by predicting the result on its own terms.
 * ReadHeader parses the magic, width, height and maxval by index, deciding whether the reader must
 * accept and where pixels begin. Read runs the reader over a string stream and over a PipeBuffer,
 * turning a PnmError into no raster and any other exception into a CheckFailure.
 * CheckPnmReaderCase requires both reads to match the prediction, then compares each pixel with
 * the input bytes.
 */
#include "pnmfuzzcheck.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include "support/pipebuffer.h"
#include "tools/pnmreader.h"

namespace rasqet::fuzz {

namespace {

using Quorvante::Pixel;
using Quorvante::RasterImage;
using rasqet::test::PipeBuffer;

// What the header promises, read by index over the bytes rather than through a stream.
struct Expected {
  bool grey = false;
  std::uint64_t width = 0, height = 0;
  std::size_t pixelStart = 0;
};

bool Blank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The file as the reader must take it, or nothing when it must refuse it.
std::optional<Expected> ReadHeader(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6')) return std::nullopt;
  Expected e;
  e.grey = data[1] == '5';
  std::size_t at = 2;
  std::uint64_t numbers[3];
  for (std::uint64_t& number : numbers) {
    // A comment runs to its newline, and the extra step then consumes that newline or the single
    // blank; comments are skipped only before a number.
    while (at < size && (Blank(data[at]) || data[at] == '#')) {
      if (data[at] == '#') {
        while (at < size && data[at] != '\n') ++at;
      }
      if (at < size) ++at;
    }
    const std::size_t first = at;
    number = 0;
    while (at < size && data[at] >= '0' && data[at] <= '9') {
      number = number * 10 + (data[at++] - '0');
      // The cap keeps number * 10 + 9 well inside 64 bits. An input such as "0007" still yields 7,
      // so leading zeros pass.
      if (number > 0x7FFFFFFF) return std::nullopt;  // leading zeros are no harm
    }
    // Each number must be followed by one blank byte, which is consumed. So "P5 2 1 255" ending
    // right after 255 is refused, and after the maxval this blank is the last header byte.
    if (at == first || at == size || !Blank(data[at])) return std::nullopt;
    ++at;
  }
  e.width = numbers[0];
  e.height = numbers[1];
  e.pixelStart = at;
  // Width and height are each at most 0x7FFFFFFF, so these products cannot wrap.
  const std::uint64_t bytes = e.width * e.height * (e.grey ? 1 : 3);
  if (numbers[2] != 255 || e.width == 0 || e.height == 0 || e.width * e.height > 0x7FFFFFFF ||
      e.width * e.height > PTRDIFF_MAX / sizeof(Pixel) || size - at < bytes) {
    return std::nullopt;
  }
  return e;
}

// The raster, or nothing for a PnmError; anything else thrown is a fault.
std::optional<RasterImage> Read(const std::string& bytes, bool pipe, const std::string& what) {
  try {
    if (pipe) {
      // The pipe buffer hides the stream length from the reader.
      PipeBuffer buffer(bytes);
      std::istream in(&buffer);
      return ReadPnm(in);
    }
    std::istringstream in(bytes);
    return ReadPnm(in);
  } catch (const PnmError&) {
    return std::nullopt;
  } catch (const std::exception& e) {
    throw CheckFailure(what + (pipe ? " from a pipe" : " from a file") + ": threw " + e.what());
  }
}

}  // namespace

CaseOutcome CheckPnmReaderCase(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string what = "[" + std::to_string(size) +
                           " bytes: " + bytes.substr(0, std::min<std::size_t>(size, 24)) + "]";
  const std::optional<Expected> expected = ReadHeader(data, size);
  const std::optional<RasterImage> file = Read(bytes, false, what);
  const std::optional<RasterImage> pipe = Read(bytes, true, what);
  Require(file.has_value() == expected.has_value(),
          what + (expected ? " refused" : " accepted") + " from a file");
  Require(pipe.has_value() == expected.has_value(),
          what + (expected ? " refused" : " accepted") + " from a pipe");
  if (!expected) return CaseOutcome::kRefused;

  // Both rasters exist here because the two Require calls matched the expectation.
  for (const RasterImage* image : {&*file, &*pipe}) {
    Require(static_cast<std::uint64_t>(image->Width()) == expected->width &&
                static_cast<std::uint64_t>(image->Height()) == expected->height,
            what + " has the wrong size");
    const std::size_t channels = expected->grey ? 1 : 3;
    const std::uint8_t* sample = data + expected->pixelStart;
    const std::size_t count = static_cast<std::size_t>(expected->width * expected->height);
    Require(count * channels <= size, what + " holds more pixels than the input has bytes");
    for (std::size_t i = 0; i < count; ++i, sample += channels) {
      const std::uint8_t red = sample[0];
      // Grey samples fill all three channels, so a sample of 7 gives MakePixel(7, 7, 7).
      const std::uint8_t green = sample[channels == 3 ? 1 : 0];
      const std::uint8_t blue = sample[channels == 3 ? 2 : 0];
      Require(image->Pixels()[i] == Quorvante::MakePixel(red, green, blue),
              what + " pixel " + std::to_string(i) + " differs");
    }
  }
  // kFile tells the caller the case reached the pixels.
  return CaseOutcome::kFile;
}

}  // namespace rasqet::fuzz

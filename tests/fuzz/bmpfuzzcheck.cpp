/*
 * Checks the BMP encoder against one fuzz case. ReadCase turns the input bytes into a bit depth,
 * an optional refused depth, alpha, a repeat flag, a cancel point and a picture size, and
 * CheckPictureCase builds the picture and hands both to CheckCase. CheckCase sets up a BmpEncoder
 * and installs Record as its progress callback, passing a ProgressLog's address as the integer
 * data word. It writes through Write, which turns the encoder's exceptions into an Ending. An
 * empty picture must be refused with no output; any other picture must yield a file whose progress
 * matches ExpectedPercents and whose every byte CheckFile accepts.
 */
#include "bmpfuzzcheck.h"

#include <sstream>
#include <string>
#include <vector>

#include "Graphics/bmpencoder.h"
#include "fuzzcheck.h"
#include "fuzzpictures.h"

namespace rasqet::fuzz {

namespace {

using Quorvante::BmpEncoder;
using Quorvante::Pixel;
using Quorvante::RasterImage;

// Marks a case with no cancel. Record cancels when a report's index equals cancelAt, and a write
// never reaches this many reports.
constexpr std::uint32_t kNever = UINT32_MAX;

struct Case {
  PictureSize size;
  std::int32_t bits = 24;
  std::int32_t refusedBits = 0;  // non-zero: tried before bits, must be refused
  bool alpha = true;
  bool writeTwice = false;
  // Zero-based index of the progress report at which Record sets the cancel flag.
  std::uint32_t cancelAt = kNever;
};

std::string Describe(const Case& c) {
  std::ostringstream text;
  text << " [" << c.size.width << "x" << c.size.height << " bits " << c.bits << " alpha "
       << c.alpha;
  if (c.refusedBits != 0) text << " refused bits " << c.refusedBits;
  if (c.cancelAt != kNever) text << " cancel at " << c.cancelAt;
  text << "]";
  return text.str();
}

// The input is read in a fixed order: flags, then a refused-depth byte when both low bits are set,
// then a cancel byte when bit 16 is set, then the size bytes. Bit 4 sets alpha, bit 8 sets a
// repeated write and bit 32 allows large sizes.
Case ReadCase(ByteReader& input) {
  static const std::int32_t kBits[3] = {16, 24, 32};
  static const std::int32_t kRefused[6] = {1, 8, 15, -24, 33, 64};
  Case c;
  const std::uint8_t flags = input.Byte();
  // The low two bits map 0, 1, 2 and 3 to 16, 24, 32 and 16 bits, so the value 3 writes at 16 bits
  // after its refused depth has been tried.
  c.bits = kBits[(flags & 3) % 3];
  if ((flags & 3) == 3) c.refusedBits = kRefused[input.Byte() % 6];
  c.alpha = flags & 4;
  c.writeTwice = flags & 8;
  // Cancels at one of reports 0 to 127, so many cases run out of reports before the cancel point.
  if (flags & 16) c.cancelAt = input.Byte() % 128;
  c.size = ReadPictureSize(input, flags & 32);
  return c;
}

// Holds the percentages in the order they arrive, together with the cancel point copied from the
// case.
struct ProgressLog {
  std::vector<std::uint32_t> percents;
  std::uint32_t cancelAt = kNever;
};

// Serves as the encoder's progress callback. The data word is the address of the ProgressLog that
// CheckCase owns, so that log must outlive every write.
void Record(Quorvante::ImageCoder&, std::uintptr_t data, std::uint32_t pass, std::uint32_t count,
            std::uint32_t percent, bool& cancel) {
  auto& log = *reinterpret_cast<ProgressLog*>(data);
  // A pass other than 1 of 1 or a cancel flag that arrives set shows up as a wrong percent.
  log.percents.push_back(pass == 1 && count == 1 && !cancel ? percent : 999);
  // The report just stored has index size - 1, so a cancelAt of 0 cancels at the first (0 percent)
  // report.
  if (log.percents.size() - 1 == log.cancelAt) cancel = true;
}

// 0, one report per row of 16 and 24 bits (rows in file order), then 100.
std::vector<std::uint32_t> ExpectedPercents(std::int32_t bits, std::uint32_t height) {
  std::vector<std::uint32_t> percents{0};
  for (std::uint32_t i = 0; bits != 32 && i < height; ++i) {
    // A 24-bit file stores rows bottom-up, so file row i reports image row height - 1 - i. For
    // height 4 this gives 0, 75, 50, 25, 0, 100. A 16-bit file reports rows top-down, and a 32-bit
    // file reports only 0 and 100.
    const std::uint32_t row = bits == 24 ? height - 1 - i : i;
    // Computed in 64 bits because row * 100 overflows 32 bits for tall strips such as a height of
    // 65536.
    percents.push_back(static_cast<std::uint32_t>(std::uint64_t{row} * 100 / height));
  }
  percents.push_back(100);
  return percents;
}

std::uint32_t Get16(const std::string& b, std::size_t at) {
  // Reads a little-endian word. Each char is cast to uint8_t first so that bytes of 0x80 and above
  // do not sign-extend into the upper bits.
  return static_cast<std::uint8_t>(b[at]) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}
std::uint32_t Get32(const std::string& b, std::size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}

void CheckFile(const Case& c, const RasterImage& image, const std::string& file) {
  const auto width = static_cast<std::uint32_t>(c.size.width);
  const auto height = static_cast<std::uint32_t>(c.size.height);
  const std::uint32_t bytesPerPixel = static_cast<std::uint32_t>(c.bits) / 8;
  // Rows are padded to a multiple of 4 bytes. For example, a width of 5 at 24 bits gives 15 bytes,
  // which rounds up to 16.
  const std::uint32_t stride = (width * bytesPerPixel + 3) & ~3u;
  // A 24-bit file uses the 40-byte header, while 16 and 32 bits use the 108-byte header that
  // carries channel masks. Pixel data starts after those bytes and the 14-byte file header.
  const std::uint32_t headerSize = c.bits == 24 ? 40 : 108;
  const std::uint32_t offset = 14 + headerSize;
  Require(file.size() == offset + std::size_t{height} * stride,
          "file of " + std::to_string(file.size()) + " bytes");
  Require(file[0] == 'B' && file[1] == 'M', "no BM signature");
  Require(Get32(file, 2) == file.size(), "file size field");
  Require(Get32(file, 6) == 0, "reserved fields");
  Require(Get32(file, 10) == offset, "pixel data offset");
  Require(Get32(file, 14) == headerSize, "header size");
  Require(Get32(file, 18) == width, "width field");
  // A 24-bit file stores a positive height, meaning bottom-up rows. The others store the negated
  // height as two's complement, so a height of 3 gives 0xFFFFFFFD.
  const std::uint32_t heightField = c.bits == 24 ? height : 0u - height;
  Require(Get32(file, 22) == heightField, "height field");
  Require(Get16(file, 26) == 1, "planes");
  Require(Get16(file, 28) == static_cast<std::uint32_t>(c.bits), "bits per pixel field");
  // Compression 0 means plain RGB. Compression 3 means bit fields, which the masks checked below
  // describe.
  Require(Get32(file, 30) == (c.bits == 24 ? 0u : 3u), "compression field");
  // The five 32-bit fields from offset 34 to 53 must all be zero.
  for (std::uint32_t at = 34; at < 54; at += 4) Require(Get32(file, at) == 0, "zero fields");
  if (c.bits != 24) {
    const bool sixteen = c.bits == 16;
    // Sixteen bits use five bits per channel, while 32 bits use one byte each. The alpha mask is
    // present only when alpha was requested.
    Require(Get32(file, 54) == (sixteen ? 0x7C00u : 0xFF0000u), "red mask");
    Require(Get32(file, 58) == (sixteen ? 0x03E0u : 0xFF00u), "green mask");
    Require(Get32(file, 62) == (sixteen ? 0x001Fu : 0xFFu), "blue mask");
    Require(Get32(file, 66) == (c.alpha ? 0xFF000000u : 0u), "alpha mask");
    // The rest of the 108-byte header, up to offset 122, must be zero.
    for (std::uint32_t at = 70; at < 122; at += 4) Require(Get32(file, at) == 0, "zero fields");
  }
  for (std::uint32_t r = 0; r < height; ++r) {
    const std::uint32_t imageRow = c.bits == 24 ? height - 1 - r : r;
    const std::size_t rowStart = offset + std::size_t{r} * stride;
    for (std::uint32_t x = 0; x < width; ++x) {
      const Pixel p = *image.PixelAt(static_cast<std::int32_t>(imageRow * width + x));
      const std::size_t at = rowStart + std::size_t{x} * bytesPerPixel;
      bool same;
      if (c.bits == 32) {
        // A 32-bit pixel must appear in the file as the Pixel value itself, in little-endian
        // order.
        same = Get32(file, at) == p;
      } else if (c.bits == 24) {
        // At 24 bits, the first two file bytes must equal the low 16 bits of the Pixel, and the
        // third byte must be its red value.
        same = Get16(file, at) == (p & 0xFFFF) &&
               static_cast<std::uint8_t>(file[at + 2]) == Quorvante::PixelRed(p);
      } else {
        // At 16 bits, each channel keeps its top five bits. Red 255, green 128 and blue 0 pack to
        // 31 << 10 | 16 << 5 | 0, which is 0x7E00.
        const std::uint32_t packed = Quorvante::PixelBlue(p) >> 3u |
                                     (Quorvante::PixelGreen(p) >> 3u) << 5 |
                                     (Quorvante::PixelRed(p) >> 3u) << 10;
        same = Get16(file, at) == packed;
      }
      Require(same, "pixel " + std::to_string(x) + "," + std::to_string(imageRow));
    }
    // The padding bytes between a row's pixels and its stride must be zero.
    for (std::size_t at = rowStart + width * bytesPerPixel; at < rowStart + stride; ++at) {
      Require(file[at] == 0, "fill byte in file row " + std::to_string(r));
    }
  }
}

enum class Ending { kFile, kError, kCancelled };

// Writes into an in-memory binary stream. A BmpError becomes kError with its text, a GraphicsAbort
// becomes kCancelled, and any other std::exception fails the check.
Ending Write(BmpEncoder& encoder, const RasterImage& image, std::string& file, std::string& text) {
  std::ostringstream stream(std::ios::out | std::ios::binary);
  Ending ending = Ending::kFile;
  try {
    encoder.WriteImage(stream, image);
  } catch (const BmpEncoder::BmpError& error) {
    ending = Ending::kError;
    text = error.what();
  } catch (const Quorvante::GraphicsAbort&) {
    ending = Ending::kCancelled;
  } catch (const std::exception& error) {
    throw CheckFailure(std::string("unexpected exception: ") + error.what());
  }
  // Whatever reached the stream before a throw is still returned, which lets CheckCase require
  // that nothing precedes "Empty Image".
  file = stream.str();
  return ending;
}

CaseOutcome CheckCase(const Case& c, const Picture& picture) {
  BmpEncoder encoder;
  // The refused depth is tried on a fresh encoder. It must throw "Invalid Bit Depth" and leave the
  // setting at the default of 24.
  if (c.refusedBits != 0) {
    std::string text;
    try {
      encoder.SetBitsPerPixel(c.refusedBits);
    } catch (const BmpEncoder::BmpError& error) {
      text = error.what();
    }
    Require(text == "Invalid Bit Depth", "a refused bit depth gave \"" + text + "\"");
    Require(encoder.GetBitsPerPixel() == 24, "a refused bit depth changed the setting");
  }
  encoder.SetBitsPerPixel(c.bits);
  encoder.SetAlphaChannel(c.alpha);
  ProgressLog log;
  log.cancelAt = c.cancelAt;
  // The log's address travels as an integer, so log must stay alive until the last write of this
  // case.
  encoder.SetProgressFunction(Record, reinterpret_cast<std::uintptr_t>(&log));

  std::string file, text;
  Ending ending = Write(encoder, picture.image, file, text);
  // An empty picture must be refused before any byte is written and before the first progress
  // report.
  if (c.size.width == 0 || c.size.height == 0) {
    Require(ending == Ending::kError && text == "Empty Image",
            "an empty image gave \"" + text + "\"");
    Require(file.empty() && log.percents.empty(), "bytes or progress before \"Empty Image\"");
    return CaseOutcome::kRefused;
  }
  Require(ending != Ending::kError, "the write stopped with \"" + text + "\"");
  const std::vector<std::uint32_t> percents =
      ExpectedPercents(c.bits, static_cast<std::uint32_t>(c.size.height));
  // A cancelled write must stop at exactly report cancelAt. The log is then reset, which restores
  // kNever, so the retry runs to the end and its reports are the ones compared below.
  if (ending == Ending::kCancelled) {
    Require(log.percents.size() == std::size_t{c.cancelAt} + 1,
            "the write stopped without a cancel at report " + std::to_string(log.percents.size()));
    log = ProgressLog();
    ending = Write(encoder, picture.image, file, text);
    Require(ending == Ending::kFile, "the write after a cancel failed: " + text);
  } else {
    // Without a cancel, the cancel point must lie past the last report. For example, height 4 at
    // 24 bits gives 6 reports, so only a cancelAt of 6 or more may fail to stop the write.
    Require(c.cancelAt >= percents.size(), "a cancel did not stop the write");
  }
  Require(log.percents == percents, "progress reports differ from one per row");
  CheckFile(c, picture.image, file);
  // The same encoder must reproduce identical bytes; the log is reset first so the repeat is not
  // cancelled.
  if (c.writeTwice) {
    log = ProgressLog();
    std::string again;
    Require(Write(encoder, picture.image, again, text) == Ending::kFile && again == file,
            "a second write gave different bytes");
  }
  return CaseOutcome::kFile;
}

}  // namespace

// Entry point for one BMP case. A failing check's text ends with Describe's summary of the case.
CaseOutcome CheckBmpEncoderCase(const std::uint8_t* data, std::size_t size) {
  return CheckPictureCase(data, size, ReadCase, CheckCase, Describe);
}

}  // namespace rasqet::fuzz

// Reading PPM and PGM input: pixels in the raster's byte order, and clear errors for files
// that are malformed or cut short.
#include "tools/pnmreader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/pipebuffer.h"
#include "support/testfiles.h"

namespace rasqet {
namespace {

using Quorvante::MakePixel;
using rasqet::test::PipeBuffer;

Quorvante::RasterImage Read(const std::string& bytes) {
  std::istringstream in(bytes);
  return ReadPnm(in);
}

TEST(PnmReader, ColourPixelsKeepTheirChannels) {
  const auto image = Read(std::string("P6\n2 1\n255\n") + "\x01\x02\x03\xFA\xFB\xFC");
  ASSERT_EQ(image.Width(), 2);
  ASSERT_EQ(image.Height(), 1);
  EXPECT_EQ(*image.PixelAt(0), MakePixel(1, 2, 3));
  EXPECT_EQ(*image.PixelAt(1), MakePixel(0xFA, 0xFB, 0xFC));
}

TEST(PnmReader, GreyFillsAllThreeChannels) {
  const auto image = Read(std::string("P5 1 2 255 ") + "\x10\xF0");
  ASSERT_EQ(image.Height(), 2);
  EXPECT_EQ(*image.PixelAt(0), MakePixel(0x10, 0x10, 0x10));
  EXPECT_EQ(*image.PixelAt(1), MakePixel(0xF0, 0xF0, 0xF0));
}

TEST(PnmReader, CommentsInTheHeader) {
  const auto image = Read(std::string("P5\n# made by hand\n1 # width\n1\n255\n") + "\x7F");
  EXPECT_EQ(*image.PixelAt(0), MakePixel(0x7F, 0x7F, 0x7F));
}

TEST(PnmReader, MalformedFilesAreRejected) {
  const char* cases[] = {
      "",                                    // nothing
      "P3\n1 1\n255\n0 0 0\n",               // ASCII PPM
      "P6\n1 1\n65535\n\0\0\0\0",            // 16-bit samples
      "P6\nx 1\n255\n",                      // bad width
      "P6\n1\n",                             // header cut short
      "P6\n0 4\n255\n",                      // no pixels
      "P6\n2 2\n255\n\1\2\3",                // pixel data cut short
      "P6\n99999999999 1\n255\n",            // absurd width
      "P6\n65536 65536\n255\n",              // too many pixels for a raster
      "P6\n4294967297 1\n255\nabc",          // a width that a 32-bit number would read as 1
      "P5\n1 4294967296\n255\na",            // a height that would read as 0
      "P6\n500000000 1\n255\n\x10\x20\x30",  // 1.5 GB promised, 3 bytes there
  };
  for (const char* text : cases) EXPECT_THROW(Read(text), PnmError) << text;
}

Quorvante::RasterImage ReadFromPipe(const std::string& bytes) {
  PipeBuffer buffer(bytes);
  std::istream in(&buffer);
  return ReadPnm(in);
}

TEST(PnmReader, PipedInput) {
  const auto image = ReadFromPipe(std::string("P6\n2 1\n255\n") + "\x01\x02\x03\xFA\xFB\xFC");
  ASSERT_EQ(image.Width(), 2);
  EXPECT_EQ(*image.PixelAt(1), MakePixel(0xFA, 0xFB, 0xFC));
  // Memory grows with the bytes that arrive, so a header that promises gigabytes costs none.
  EXPECT_THROW(ReadFromPipe(std::string("P6\n500000000 1\n255\n") + "\x10\x20\x30"), PnmError);
  EXPECT_THROW(ReadFromPipe(std::string("P5\n3 1\n255\n") + "\x10\x20"), PnmError);
}

// More pixels than one read takes: every chunk lands in its place.
TEST(PnmReader, LargeImagesReadInChunks) {
  constexpr int kWidth = 1500, kHeight = 1000;
  std::string body = "P6 1500 1000 255\n";
  for (int i = 0; i < kWidth * kHeight; ++i) {
    body += static_cast<char>(i);
    body += static_cast<char>(i >> 8);
    body += static_cast<char>(i >> 16);
  }
  for (const auto& image : {Read(body), ReadFromPipe(body)}) {
    ASSERT_EQ(image.Height(), kHeight);
    for (int i : {0, 1, 1048575, 1048576, kWidth * kHeight - 1}) {
      EXPECT_EQ(*image.PixelAt(i),
                MakePixel(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                          static_cast<std::uint8_t>(i >> 16)))
          << i;
    }
  }
}

// A file whose samples count up from seed, so that every row differs.
std::string PnmBody(bool grey, int width, int height, int seed) {
  std::string body = std::string(grey ? "P5" : "P6") + " " + std::to_string(width) + " " +
                     std::to_string(height) + " 255\n";
  for (int i = 0; i < width * height * (grey ? 1 : 3); ++i) {
    body += static_cast<char>(i * 7 + seed);
  }
  return body;
}

std::string WriteScratch(const std::string& name, const std::string& bytes) {
  const std::string path = test::ScratchFile(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Rows read from the file, in any order and any count, are the rows ReadPnm makes.
TEST(PnmFileRows, RowsAreThoseOfTheRaster) {
  struct Case {
    bool grey;
    int width, height;
  } cases[] = {{false, 1, 1}, {false, 13, 9}, {true, 1, 3}, {true, 17, 10}};
  for (const Case& c : cases) {
    const std::string body = PnmBody(c.grey, c.width, c.height, c.width);
    const std::string path = WriteScratch("rows.pnm", body);
    const Quorvante::RasterImage raster = Read(body);
    const auto rows = PnmFileRows::Open(path);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->Width(), c.width);
    ASSERT_EQ(rows->Height(), c.height);
    EXPECT_TRUE(rows->ReadsIntoBuffer());
    std::vector<Quorvante::Pixel> buffer(static_cast<std::size_t>(c.width) * c.height);
    const std::uint32_t last = static_cast<std::uint32_t>(c.height) - 1;
    for (const std::uint32_t first : {last, 0u, last / 2}) {
      const std::uint32_t count = static_cast<std::uint32_t>(c.height) - first;
      const Quorvante::Pixel* pixels = rows->Rows(first, count, buffer.data());
      for (std::size_t i = 0; i < std::size_t{count} * c.width; ++i) {
        ASSERT_EQ(pixels[i], *raster.PixelAt(static_cast<std::int32_t>(first * c.width + i)))
            << c.width << "x" << c.height << " from row " << first << ", pixel " << i;
      }
    }
  }
}

TEST(PnmFileRows, FilesThatDoNotHoldTheirPixels) {
  const std::string path = WriteScratch("cut.ppm", PnmBody(false, 4, 4, 0));
  auto rows = PnmFileRows::Open(path);
  ASSERT_NE(rows, nullptr);
  std::vector<Quorvante::Pixel> buffer(16);
  // Cut short after it was opened: the rows past the end cannot be had.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 5);
  EXPECT_NO_THROW(rows->Rows(0, 3, buffer.data()));
  EXPECT_THROW(rows->Rows(2, 2, buffer.data()), PnmError);
  // Cut short before: refused when opened, like a malformed header.
  EXPECT_THROW(PnmFileRows::Open(path), PnmError);
  EXPECT_THROW(PnmFileRows::Open(WriteScratch("bad.ppm", "P3 1 1 255\n0 0 0\n")), PnmError);
  EXPECT_THROW(PnmFileRows::Open(test::ScratchFile("missing.ppm")), PnmError);
}

// What is not a regular file is left unopened for ReadPnm: a pipe is read from its start
// there, and opening a named pipe with no writer would wait for ever.
TEST(PnmFileRows, OnlyRegularFilesAreReadByRow) {
  const std::string fifo = test::ScratchFile("rows.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(PnmFileRows::Open(fifo), nullptr);
  EXPECT_EQ(PnmFileRows::Open(test::ScratchDir().string()), nullptr);
}

}  // namespace
}  // namespace rasqet

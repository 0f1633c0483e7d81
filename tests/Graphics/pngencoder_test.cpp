// The PNG encoder: the file libpng's reader sees, its chunks, its compression level and what it
// leaves behind when it cannot write.
#include "Graphics/pngencoder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Graphics/rasterimage.h"
#include "support/pngtestsupport.h"
#include "support/testfiles.h"

namespace {

using PngSupport::BigEndian32;
using PngSupport::DecodePngFile;
using PngSupport::ReadPngChunks;
using Quorvante::MakePixel;
using Quorvante::RasterImage;
using rasqet::test::ReadFileBytes;
using rasqet::test::ScratchFile;
namespace fs = std::filesystem;

using Quorvante::DrawnRows;
using Quorvante::ImageCoder;
using Quorvante::PngEncoder;

// Writes image at level, with progress and drawn where given; false when the encoder failed.
bool WritePng(const std::string& name, const RasterImage& image, int level,
              Quorvante::ProgressFunction progress = nullptr, std::uintptr_t data = 0,
              DrawnRows* drawn = nullptr) {
  PngEncoder encoder;
  encoder.SetCompressionLevel(level);
  encoder.SetProgressFunction(progress, data);
  encoder.SetDrawnRows(drawn);
  try {
    encoder.WriteImageFile(name, image);
  } catch (const PngEncoder::PngError&) {
    return false;
  }
  return true;
}

bool Write(const std::string& name, const RasterImage& image, int level = 9) {
  return WritePng(name, image, level);
}

void RecordPercent(ImageCoder&, std::uintptr_t reports, std::uint32_t, std::uint32_t,
                   std::uint32_t percent, bool&) {
  reinterpret_cast<std::vector<int>*>(reports)->push_back(int(percent));
}

// The raster's blue, green, red and spare bytes become red, green, blue; the spare is dropped.
TEST(PngEncoder, PixelsArriveAsRedGreenBlue) {
  RasterImage image(2, 1, 0);
  image.Pixels()[0] = 0x04030201;  // blue 1, green 2, red 3, alpha 4
  image.Pixels()[1] = 0x08070605;
  const std::string name = ScratchFile("two.png");
  ASSERT_TRUE(Write(name, image));
  const auto decoded = DecodePngFile(name);
  EXPECT_EQ(decoded.rgb, (std::vector<std::uint8_t>{3, 2, 1, 7, 6, 5}));
}

// An asymmetric picture keeps its orientation and every channel.
TEST(PngEncoder, AsymmetricPictureRoundTrips) {
  RasterImage image(37, 23, MakePixel(0, 0, 200));
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      if (x < 5 || (y < 4) || (y > 9 && y < 13 && x < 20)) {
        image.Pixels()[y * 37 + x] = MakePixel(220, std::uint8_t(x * 6), std::uint8_t(y * 9), 77);
      }
    }
  }
  const std::string name = ScratchFile("asymmetric.png");
  ASSERT_TRUE(Write(name, image, 1));
  const auto decoded = DecodePngFile(name);
  ASSERT_EQ(decoded.width, 37);
  ASSERT_EQ(decoded.height, 23);
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      EXPECT_EQ(decoded.At(x, y), image.Pixels()[y * 37 + x] & 0xFFFFFF) << x << "," << y;
    }
  }
}

// IHDR, gAMA 1/2.2, pHYs 72/72 without unit, the data, the end: no other chunk.
TEST(PngEncoder, WritesOnlyTheHeaderGammaAndAspectChunks) {
  const std::string name = ScratchFile("640x480.png");
  ASSERT_TRUE(Write(name, RasterImage(640, 480, 0x00FFFFFF)));
  const auto chunks = ReadPngChunks(ReadFileBytes(name));
  ASSERT_GE(chunks.size(), 5u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "gAMA");
  EXPECT_EQ(chunks[2].type, "pHYs");
  for (std::size_t i = 3; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT");
  EXPECT_EQ(chunks.back().type, "IEND");

  const auto& ihdr = chunks[0].data;
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(BigEndian32(&ihdr[0]), 640u);
  EXPECT_EQ(BigEndian32(&ihdr[4]), 480u);
  EXPECT_EQ(ihdr[8], 8);   // bit depth
  EXPECT_EQ(ihdr[9], 2);   // truecolour
  EXPECT_EQ(ihdr[10], 0);  // deflate
  EXPECT_EQ(ihdr[11], 0);  // adaptive filtering
  EXPECT_EQ(ihdr[12], 0);  // not interlaced
  ASSERT_EQ(chunks[1].data.size(), 4u);
  EXPECT_EQ(BigEndian32(chunks[1].data.data()), 45455u);
  ASSERT_EQ(chunks[2].data.size(), 9u);
  EXPECT_EQ(BigEndian32(&chunks[2].data[0]), 72u);
  EXPECT_EQ(BigEndian32(&chunks[2].data[4]), 72u);
  EXPECT_EQ(chunks[2].data[8], 0);
}

// The zlib stream header names the level class: 0 fastest, 2 default, 3 maximum. A level zlib
// does not know is taken as its default rather than failing every save.
TEST(PngEncoder, CompressesAtTheLevelAsked) {
  RasterImage image(120, 90, 0);
  for (int i = 0; i < 120 * 90; ++i) image.Pixels()[i] = std::uint32_t(i * 2654435761u) & 0xFF00FF;
  const struct {
    int level;
    int levelClass;
  } kCases[] = {{1, 0}, {-1, 2}, {9, 3}, {42, 2}, {-7, 2}};
  std::vector<std::uint8_t> firstPixels;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.level);
    const std::string name = ScratchFile("level" + std::to_string(c.level) + ".png");
    ASSERT_TRUE(Write(name, image, c.level));
    const auto chunks = ReadPngChunks(ReadFileBytes(name));
    ASSERT_EQ(chunks[3].type, "IDAT");
    EXPECT_EQ(chunks[3].data.at(1) >> 6, c.levelClass);
    const auto decoded = DecodePngFile(name);
    if (firstPixels.empty()) firstPixels = decoded.rgb;
    EXPECT_EQ(decoded.rgb, firstPixels);
  }
}

TEST(PngEncoder, ReportsEachRowBeforeTheNext) {
  std::vector<int> reports;
  ASSERT_TRUE(WritePng(ScratchFile("four.png"), RasterImage(3, 4, 0), 9, RecordPercent,
                       reinterpret_cast<std::uintptr_t>(&reports)));
  EXPECT_EQ(reports, (std::vector<int>{0, 25, 50, 75}));
}

// A write that cannot complete leaves the folder as it was: no new file, and an existing file
// under the name keeps its content.
TEST(PngEncoder, FailureLeavesTheFolderAsItWas) {
  const RasterImage image(50, 40, 0x00123456);
  const std::string missing = ScratchFile("no-such-folder/a.png");
  EXPECT_FALSE(Write(missing, image));
  EXPECT_FALSE(fs::exists(fs::path(missing).parent_path()));

  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(Write("/dev/full", image));
  }

  // An empty image is refused before anything is made.
  const std::string empty = ScratchFile("empty.png");
  EXPECT_FALSE(Write(empty, RasterImage()));
  EXPECT_FALSE(fs::exists(empty));

  // A folder under the name: the old one stays.
  const std::string folder = ScratchFile("folder.png");
  fs::create_directories(folder);
  EXPECT_FALSE(Write(folder, image));
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(PngEncoder, ReplacesAnExistingFileWhole) {
  const std::string name = ScratchFile("replaced.png");
  std::ofstream(name) << "precious";
  ASSERT_TRUE(Write(name, RasterImage(5, 5, 0x00FF0000)));
  EXPECT_EQ(DecodePngFile(name).At(4, 4), 0xFF0000u);
  for (const auto& entry : fs::directory_iterator(fs::path(name).parent_path())) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// The rows a writer on another thread has handed to libpng, for a picture of 100 rows (whose
// percentages are row numbers).
class RowsWritten {
 public:
  static void Report(ImageCoder&, std::uintptr_t self, std::uint32_t, std::uint32_t,
                     std::uint32_t percent, bool&) {
    auto& written = *reinterpret_cast<RowsWritten*>(self);
    std::lock_guard<std::mutex> guard(written.lock);
    written.rows = static_cast<int>(percent) + 1;
    written.changed.notify_all();
  }
  void WaitFor(int count) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return rows >= count; });
  }

 private:
  std::mutex lock;
  std::condition_variable changed;
  int rows = 0;
};

// A picture drawn in bands of 30 rows: every row that is not drawn yet holds rubbish.
RasterImage Drawing(int drawnRows) {
  RasterImage image(40, 100, 0xFFFFFFFF);
  for (int y = 0; y < drawnRows; ++y) {
    for (int x = 0; x < 40; ++x) image.Pixels()[y * 40 + x] = MakePixel(x * 6, y * 2, 90);
  }
  return image;
}

// The writer takes each row once the drawing says it is done, and no sooner: it reaches the
// last drawn row and waits there, and the file is the finished picture's.
TEST(PngEncoder, WritesRowsOnlyOnceTheyAreDrawn) {
  const std::string reference = ScratchFile("drawn-whole.png");
  ASSERT_TRUE(Write(reference, Drawing(100)));

  RasterImage image = Drawing(0);
  DrawnRows drawn;
  RowsWritten progress;
  const std::string name = ScratchFile("drawn-in-bands.png");
  bool written = false;
  std::thread writer([&] {
    written = WritePng(name, image, 9, RowsWritten::Report,
                       reinterpret_cast<std::uintptr_t>(&progress), &drawn);
  });
  for (int band = 30; band < 100 + 30; band += 30) {
    const int rows = std::min(band, 100);
    const RasterImage finished = Drawing(rows);
    std::copy(finished.Pixels(), finished.Pixels() + 40 * rows, image.Pixels());
    drawn.Drawn(rows);
    progress.WaitFor(rows);  // the writer is now waiting for rows no band has drawn yet
  }
  writer.join();
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadFileBytes(name), ReadFileBytes(reference));
}

// A drawing abandoned halfway stops the writer: the file it would have replaced is as it was,
// and nothing else is left beside it.
TEST(PngEncoder, AbandonedDrawingLeavesTheFolderAsItWas) {
  const fs::path folder = ScratchFile("abandoned");
  fs::create_directories(folder);
  const std::string name = (folder / "picture.png").string();
  std::ofstream(name) << "precious";
  const RasterImage image = Drawing(100);
  DrawnRows drawn;
  RowsWritten progress;
  bool written = true;
  std::thread writer([&] {
    written = WritePng(name, image, 9, RowsWritten::Report,
                       reinterpret_cast<std::uintptr_t>(&progress), &drawn);
  });
  drawn.Drawn(30);
  progress.WaitFor(30);
  drawn.Abandon();
  writer.join();
  EXPECT_FALSE(written);
  std::ifstream in(name);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace

// The PNG encoder against the same libpng calls in a bare loop over the same rows, run side by
// side (interleaved, so that both see the same machine), at levels 1 and 9:
//   png_bench [width height runs]        (default 4000 3000 5)
// Prints each one's median time and their ratio; the writer adds its progress reports and
// its safe replacement of the target.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Graphics/pngencoder.h"
#include "tools/sampleraster.h"

namespace {

using Quorvante::RasterImage;

// A CAD export's look: white, with thin coloured lines every few pixels.
RasterImage LineDrawing(int width, int height) {
  RasterImage image(width, height, 0x00FFFFFF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x % 97 == 0 || y % 89 == 0) image.Pixels()[std::size_t(y) * width + x] = 0x000000FF;
      if ((x + y) % 211 == 0) image.Pixels()[std::size_t(y) * width + x] = 0x00008000;
    }
  }
  return image;
}

bool WriteWithEncoder(const std::string& name, const RasterImage& image, int level) {
  Quorvante::PngEncoder encoder;
  encoder.SetCompressionLevel(level);
  encoder.WriteImageFile(name, image);
  return true;
}

// The encoder's libpng calls with nothing around them.
bool BareLibpng(const char* name, const RasterImage& image, int level) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  const auto width = png_uint_32(image.Width()), height = png_uint_32(image.Height());
  png_init_io(png, file);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, 1 / 2.2);
  png_set_pHYs(png, info, 72, 72, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  png_set_packing(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  for (png_uint_32 row = 0; row < height; ++row) {
    png_write_row(png,
                  reinterpret_cast<png_const_bytep>(image.Pixels() + std::size_t(row) * width));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

template <typename Write>
double Seconds(Write write) {
  const auto start = std::chrono::steady_clock::now();
  if (!write()) {
    std::fprintf(stderr, "png_bench: a write failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 4000;
  const int height = argc > 2 ? std::atoi(argv[2]) : 3000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  const std::string writerFile = dir + "/png_bench_writer.png";
  const std::string bareFile = dir + "/png_bench_bare.png";

  const struct {
    const char* name;
    RasterImage image;
  } pictures[] = {{"lines", LineDrawing(width, height)},
                  {"gradient", rasqet::MakeSampleRaster(width, height)}};
  std::printf("%-9s %5s %12s %12s %8s\n", "picture", "level", "writer ms", "bare ms", "ratio");
  for (const auto& picture : pictures) {
    for (int level : {1, 9}) {
      std::vector<double> writer, bare;
      // Each goes first in every other round, so that neither always finds the caches warm.
      auto timeWriter = [&] {
        writer.push_back(
            Seconds([&] { return WriteWithEncoder(writerFile, picture.image, level); }));
      };
      auto timeBare = [&] {
        bare.push_back(Seconds([&] { return BareLibpng(bareFile.c_str(), picture.image, level); }));
      };
      for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
          timeWriter();
          timeBare();
        } else {
          timeBare();
          timeWriter();
        }
      }
      const double w = Median(writer) * 1000, b = Median(bare) * 1000;
      std::printf("%-9s %5d %12.1f %12.1f %8.3f\n", picture.name, level, w, b, w / b);
    }
  }
  std::remove(writerFile.c_str());
  std::remove(bareFile.c_str());
  return 0;
}

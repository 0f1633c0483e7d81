// Helpers for jpeg_bench.sh, so that cjpeg can be given the settings rasqet-encode used and the
// outcome checked. Stand-alone (the C++ standard library only):
//   jpeg_match qtables FILE.jpg TABLES.txt
//     Reads the quantization tables (DQT segments) of a JPEG file and writes them in natural
//     (row-major) order, one table of 8 rows of 8 values after another in the order of their
//     table numbers: the file that cjpeg's -qtables reads (at -quality 50 cjpeg uses the values
//     unscaled). Fails unless the frame gives the first component table 0 and the others table
//     1, the assignment cjpeg makes for a colour picture.
//   jpeg_match compare A.ppm B.ppm
//     Compares two binary PPM/PGM files of the same size sample by sample and prints the share
//     of samples that differ in percent, the largest difference and the number of samples.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Entry k: the natural index of the k-th coefficient in zigzag order (ITU-T T.81, Figure A.6).
const int kZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "jpeg_match: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(std::string("cannot open ") + path);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int Qtables(const char* input, const char* output) {
  const std::vector<std::uint8_t> data = ReadFile(input);
  std::vector<std::uint16_t> tables[4];
  std::vector<int> componentTables;
  std::size_t at = 2;
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) Fail("not a JPEG file");
  while (at + 4 <= data.size()) {
    if (data[at] != 0xFF) Fail("marker expected");
    const int marker = data[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // the tables come before the first scan
    const std::size_t length = (data[at + 2] << 8) | data[at + 3];
    const std::size_t end = at + 2 + length;
    if (end > data.size()) Fail("segment runs past the end");
    std::size_t p = at + 4;
    if (marker == 0xDB) {
      while (p < end) {
        const int precision = data[p] >> 4, id = data[p] & 15;
        ++p;
        if (id > 3) Fail("bad table number");
        tables[id].assign(64, 0);
        for (int k = 0; k < 64; ++k) {
          std::uint16_t value = data[p++];
          if (precision) value = static_cast<std::uint16_t>((value << 8) | data[p++]);
          tables[id][kZigzag[k]] = value;
        }
      }
    } else if (marker >= 0xC0 && marker <= 0xC2) {
      const int count = data[at + 9];
      for (int i = 0; i < count; ++i) componentTables.push_back(data[at + 10 + 3 * i + 2]);
    }
    at = end;
  }
  if (componentTables.empty()) Fail("no frame header");
  for (std::size_t i = 0; i < componentTables.size(); ++i) {
    if (componentTables[i] != (i == 0 ? 0 : 1)) Fail("components use tables other than 0, 1, 1");
  }
  std::FILE* out = std::fopen(output, "w");
  if (!out) Fail(std::string("cannot write ") + output);
  const int used = componentTables.size() > 1 ? 2 : 1;
  for (int id = 0; id < used; ++id) {
    if (tables[id].empty()) Fail("table " + std::to_string(id) + " missing");
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        std::fprintf(out, "%s%3u", column ? " " : "", tables[id][8 * row + column]);
      }
      std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// The samples of a binary PPM (P6) or PGM (P5) file with a maximum of 255.
std::vector<std::uint8_t> ReadPnm(const char* path, std::string& shape) {
  std::vector<std::uint8_t> data = ReadFile(path);
  std::size_t at = 0;
  auto token = [&] {
    while (at < data.size() && (std::isspace(data[at]) || data[at] == '#')) {
      if (data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    std::string word;
    while (at < data.size() && !std::isspace(data[at])) word += static_cast<char>(data[at++]);
    return word;
  };
  const std::string magic = token();
  if (magic != "P6" && magic != "P5") Fail(std::string(path) + ": not a binary PPM/PGM file");
  const std::string width = token(), height = token(), maximum = token();
  if (maximum != "255") Fail(std::string(path) + ": maximum other than 255");
  ++at;  // the single white space after the header
  shape = magic + " " + width + "x" + height;
  return std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
}

int Compare(const char* first, const char* second) {
  std::string shapeA, shapeB;
  const std::vector<std::uint8_t> a = ReadPnm(first, shapeA), b = ReadPnm(second, shapeB);
  if (shapeA != shapeB || a.size() != b.size()) Fail("the pictures differ in kind or size");
  std::size_t differing = 0;
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int d = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    if (d) {
      ++differing;
      if (d > largest) largest = d;
    }
  }
  std::printf("%.3f %d %zu\n", a.empty() ? 0.0 : 100.0 * differing / a.size(), largest, a.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc == 4 && command == "qtables") return Qtables(argv[2], argv[3]);
  if (argc == 4 && command == "compare") return Compare(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: jpeg_match qtables FILE.jpg TABLES.txt\n"
               "       jpeg_match compare A.ppm B.ppm\n");
  return 2;
}

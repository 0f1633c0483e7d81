// Reads binary PPM (P6) and PGM (P5) files with maxval 255 into a RasterImage.
#ifndef RASQET_TOOLS_PNMREADER_H
#define RASQET_TOOLS_PNMREADER_H

#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "Graphics/pixelrows.h"
#include "Graphics/rasterimage.h"

namespace rasqet {

// A file that is not a P5/P6 image with maxval 255, or that ends early.
class PnmError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each pixel becomes (blue, green, red, alpha 0); a grey value g gives red = green = blue = g.
Quorvante::RasterImage ReadPnm(const std::string& fileName);
Quorvante::RasterImage ReadPnm(std::istream& in);

// The rows of a P5 or P6 file, read as they are asked for: a picture coded row by row is never
// held whole. Pixels as ReadPnm makes them.
class PnmFileRows final : public Quorvante::PixelRows {
 public:
  // Opens fileName and checks its header and that it holds every pixel (PnmError otherwise);
  // null, with nothing read, for anything but a regular file (a pipe), which ReadPnm takes
  // instead.
  static std::unique_ptr<PnmFileRows> Open(const std::string& fileName);
  ~PnmFileRows() override;

  bool ReadsIntoBuffer() const override { return true; }
  // Throws PnmError when the file no longer holds the rows.
  const Quorvante::Pixel* Rows(std::uint32_t first, std::uint32_t count,
                               Quorvante::Pixel* buffer) override;

 private:
  PnmFileRows(std::ifstream&& in, std::uint32_t pixelWidth, std::uint32_t pixelHeight,
              bool greyFile, std::uint64_t start);

  std::mutex reading;  // the file's one read position
  std::ifstream file;
  bool grey;
  std::uint64_t samplesStart;  // the file offset of the first row
};

}  // namespace rasqet

#endif

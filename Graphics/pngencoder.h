// Writes a RasterImage as a PNG file through libpng: truecolour, 8 bits a channel, the
// raster's rows handed over as they are (libpng drops the fourth byte and swaps blue and red),
// with gAMA 1/2.2 and a 1:1 pHYs and no other ancillary chunk. The file is written beside its
// target and replaces it only when whole.
#ifndef QUORVANTE_PNGENCODER_H
#define QUORVANTE_PNGENCODER_H

#include <cstdint>
#include <string>

#include "Graphics/drawnrows.h"
#include "Graphics/rasterimage.h"

// zlib's own default compression level; the writer also takes it for a level zlib has not.
constexpr int kPngDefaultLevel = -1;

// Whoever shows how far a PNG write has got.
class PngProgress {
 public:
  virtual ~PngProgress() = default;
  // The file is open and libpng is ready: the write starts.
  virtual void Started() = 0;
  // Row r of height has been handed over: percent is r x 100 / height.
  virtual void RowWritten(std::uint32_t percent) = 0;
};

// Writes image to fileName at zlib compression level (-1 default, 0 to 9). False when the
// file could not be created or written whole; the folder is then as it was. With drawn, the
// image is still being drawn on another thread: each row is written once it is drawn, and
// the write fails when the drawing is abandoned. progress is told on the writing thread.
bool WritePngFile(const std::string& fileName, const Quorvante::RasterImage& image, int level,
                  PngProgress& progress, DrawnRows* drawn = nullptr);

#endif

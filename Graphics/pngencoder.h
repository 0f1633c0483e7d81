// Writes a RasterImage as a PNG file through libpng: truecolour, 8 bits a channel, the
// raster's rows handed over as they are (libpng drops the fourth byte and swaps blue and red),
// with gAMA 1/2.2 and a 1:1 pHYs and no other ancillary chunk. The file is written beside its
// target and replaces it only when whole.
#ifndef QUORVANTE_PNGENCODER_H
#define QUORVANTE_PNGENCODER_H

#include <cstdint>
#include <string>

#include "Graphics/drawnrows.h"
#include "Graphics/graphicsexceptions.h"
#include "Graphics/imagecoder.h"

namespace Quorvante {

class PngEncoder : public ImageEncoder {
 public:
  class PngError : public GraphicsException {
   public:
    explicit PngError(std::string text) : GraphicsException(std::move(text)) {}
  };

  // zlib's own default compression level; the encoder also takes it for a level zlib has not.
  static constexpr int kDefaultLevel = -1;
  // libpng's default limit on either side (PNG_USER_WIDTH_MAX, PNG_USER_HEIGHT_MAX).
  static constexpr std::int32_t kMaxSide = 1000000;

  // -1 for zlib's default, 0 (none) to 9 (strongest); anything else means the default.
  void SetCompressionLevel(int level);
  int CompressionLevel() const { return level; }

  // The image is still being drawn on another thread: each row is written once drawn says
  // it is, and the write fails when the drawing is abandoned. Null (the default) for an
  // image that is whole.
  void SetDrawnRows(DrawnRows* rows) { drawn = rows; }

  // Throws "Image Too Large" for a picture libpng would refuse.
  static void CheckImageSize(std::int32_t width, std::int32_t height);

  // Writes the image beside the file and lets it replace the file only when whole; a refusal,
  // failure or cancel leaves the folder as it was. Progress: pass 1 of 1, r x 100 / height
  // after row r is handed over. Throws "Image Too Large" before anything is made, and "Error
  // saving PNG file!" for an empty image, and with the system's reason when the file cannot
  // be made, written or put in place (without one when the drawing was abandoned).
  void WriteImageFile(const std::string& fileName, const RasterImage& image) override;

 private:
  int level = kDefaultLevel;
  DrawnRows* drawn = nullptr;
};

}  // namespace Quorvante

#endif

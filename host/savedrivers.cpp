#include "host/savedrivers.h"

#include <filesystem>
#include <system_error>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpegwritechecks.h"
#include "Graphics/bmpencoder.h"
#include "Graphics/bmplayout.h"
#include "host/exportoptions.h"
#include "host/hostinterface.h"
#include "host/statusline.h"

namespace {

// The share of the whole write done: whole passes, plus this pass's share, each quotient
// truncated on its own.
std::uint32_t PercentDone(std::uint32_t currentPass, std::uint32_t passCount,
                          std::uint32_t progress) {
  if (passCount == 0) passCount = 1;
  return (currentPass - 1) * 100 / passCount + progress / passCount;
}

// libpng's default limits on a picture's sides (PNG_USER_WIDTH_MAX, PNG_USER_HEIGHT_MAX).
constexpr std::int32_t kPngMaxSide = 1000000;

}  // namespace

std::string SaveRefusal(SaveDriver save, const char* fileName, std::int32_t width,
                        std::int32_t height) {
  std::error_code ignored;
  const auto status = std::filesystem::status(fileName, ignored);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return std::string(fileName) + " is not a regular file";
  }
  // A size that is no size at all is the rasteriser's to report.
  if (width <= 0 || height <= 0) return std::string();
  try {
    if (save == SaveJpegFile) {
      Quorvante::JpegEncoder().SetQuality(static_cast<std::uint32_t>(exportOptions.jpegQuality));
      Quorvante::CheckImageSize(width, height);
    } else if (save == SaveBmpFile) {
      Quorvante::BmpLayoutOf(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                             24);
    } else if (width > kPngMaxSide || height > kPngMaxSide) {
      return "Image Too Large";
    }
  } catch (const Quorvante::GraphicsException& refused) {
    return refused.what();
  }
  return std::string();
}

void JpegProgress(Quorvante::ImageCoder&, std::uintptr_t, std::uint32_t currentPass,
                  std::uint32_t passCount, std::uint32_t progress, bool& cancel) {
  ShowPercent("Saving JPG file... !01%", PercentDone(currentPass, passCount, progress));
  cancel = EscapeHeld();
}

void BmpProgress(Quorvante::ImageCoder&, std::uintptr_t, std::uint32_t currentPass,
                 std::uint32_t passCount, std::uint32_t progress, bool& cancel) {
  ShowPercent("Saving BMP file... !01%", 100 - PercentDone(currentPass, passCount, progress));
  cancel = EscapeHeld();
}

void SaveJpegFile(const Quorvante::RasterImage& image, const char* fileName) {
  Quorvante::JpegEncoder encoder;
  encoder.SetQuality(static_cast<std::uint32_t>(exportOptions.jpegQuality));
  encoder.SetGrayscale((exportOptions.flags & kGreyscale) != 0);
  encoder.SetProgressive((exportOptions.flags & kProgressive) != 0);
  // The encoder's default threads, one per core: its workers never call the host, and the
  // progress function (the status line, Esc) runs on this thread as always.
  encoder.SetProgressFunction(JpegProgress, 0);
  _StatusMsg("Saving JPG file...");
  encoder.WriteImageFile(fileName, image);
  _StatusMsg(nullptr);
}

void SaveBmpFile(const Quorvante::RasterImage& image, const char* fileName) {
  Quorvante::BmpEncoder encoder;
  encoder.SetBitsPerPixel(24);
  encoder.SetProgressFunction(BmpProgress, 0);
  _StatusMsg("Saving BMP file...");
  encoder.WriteImageFile(fileName, image);
  _StatusMsg(nullptr);
}

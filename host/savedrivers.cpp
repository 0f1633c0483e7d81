#include "host/savedrivers.h"

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/bmpencoder.h"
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

}  // namespace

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
  encoder.SetBitsPerPixel(kBmpDriverBits);
  encoder.SetProgressFunction(BmpProgress, 0);
  _StatusMsg("Saving BMP file...");
  encoder.WriteImageFile(fileName, image);
  _StatusMsg(nullptr);
}

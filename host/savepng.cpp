// The PNG save driver: the PNG encoder with its progress on the host's status line.
#include <string>

#include "host/exportoptions.h"
#include "host/hostinterface.h"
#include "host/savedrivers.h"
#include "host/savefailure.h"
#include "host/statusline.h"

// The encoder calls this with a percentage; it is shown on the status line and cancel is always
// cleared, so this callback never stops the write.
void PngProgress(Quorvante::ImageCoder&, std::uintptr_t, std::uint32_t, std::uint32_t,
                 std::uint32_t progress, bool& cancel) {
  ShowPercent("Saving PNG file... !01%", progress);
  cancel = false;
}

void ShowPngFailure(const Quorvante::PngEncoder::PngError& failure) {
  ShowSaveFailure(failure.what(), failure.Reason());
}

// A PngError is shown here and not rethrown; any other exception passes to the caller.
void SavePngFile(const Quorvante::RasterImage& image, const char* fileName) {
  Quorvante::PngEncoder encoder;
  encoder.SetCompressionLevel(exportOptions.pngLevel);
  encoder.SetProgressFunction(PngProgress, 0);
  _StatusMsg("Saving PNG file...");
  try {
    encoder.WriteImageFile(fileName, image);
  } catch (const Quorvante::PngEncoder::PngError& failure) {
    ShowPngFailure(failure);
    return;
  }
  _StatusMsg(nullptr);
}

// The PNG save driver: the PNG writer with its progress on the host's status line.
#include "Graphics/pngencoder.h"
#include "host/exportoptions.h"
#include "host/hostinterface.h"
#include "host/savedrivers.h"
#include "host/statusline.h"

namespace {

class StatusLineProgress : public PngProgress {
 public:
  void Started() override { _StatusMsg("Saving PNG file..."); }
  void RowWritten(std::uint32_t percent) override {
    ShowPercent("Saving PNG file... !01%", percent);
  }
};

}  // namespace

void SavePngFile(const Quorvante::RasterImage& image, const char* fileName) {
  StatusLineProgress progress;
  if (!WritePngFile(fileName, image, exportOptions.pngLevel, progress)) {
    _ErrorBox("Error saving PNG file!");
  }
  _StatusMsg(nullptr);
}

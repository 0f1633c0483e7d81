#include "host/saveformats.h"

#include <cctype>
#include <cstring>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/JPEGsource/jpegwritechecks.h"
#include "Graphics/bmplayout.h"
#include "Graphics/pngencoder.h"
#include "Graphics/replacementfile.h"
#include "host/exportoptions.h"
#include "host/pngwritebehind.h"
#include "host/savedrivers.h"

namespace {

void CheckBmpSize(std::int32_t width, std::int32_t height) {
  Quorvante::BmpLayoutOf(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                         kBmpDriverBits);
}

void CheckJpegSettings() {
  Quorvante::JpegEncoder::CheckQuality(exportOptions.jpegQuality);
}

std::unique_ptr<WriteBehind> StartPngBehind(const Quorvante::RasterImage& image,
                                            const char* fileName) {
  return std::make_unique<PngWriteBehind>(image, fileName, exportOptions.pngLevel);
}

const SaveFormat* const kFormats[] = {&kBmpFormat, &kJpegFormat, &kPngFormat};

// Whether the name's last three letters are `ending`, whatever their case.
bool EndsWith(const char* fileName, const char* ending) {
  const std::size_t length = std::strlen(fileName);
  const std::size_t endingLength = std::strlen(ending);
  if (length < endingLength) return false;
  for (std::size_t i = 0; i < endingLength; ++i) {
    const auto letter = static_cast<unsigned char>(fileName[length - endingLength + i]);
    if (std::toupper(letter) != ending[i]) return false;
  }
  return true;
}

}  // namespace

const SaveFormat kBmpFormat = {"BMP", SaveBmpFile, CheckBmpSize, nullptr, nullptr};
const SaveFormat kJpegFormat = {"JPG", SaveJpegFile, Quorvante::CheckImageSize, CheckJpegSettings,
                                nullptr};
// zlib, the longest part of a PNG export at level 9, works beside the drawing.
const SaveFormat kPngFormat = {"PNG", SavePngFile, Quorvante::PngEncoder::CheckImageSize, nullptr,
                               StartPngBehind};

const SaveFormat* SaveFormatFor(const char* fileName) {
  for (const SaveFormat* format : kFormats) {
    if (EndsWith(fileName, format->ending)) return format;
  }
  return nullptr;
}

std::string SaveRefusal(const SaveFormat& format, const char* fileName, std::int32_t width,
                        std::int32_t height) {
  // The name first: no setting makes a folder, a device or an endless chain of links a file.
  const std::string notAFile = Quorvante::ReplacementFile::KindRefusal(fileName);
  if (!notAFile.empty()) return notAFile;
  try {
    if (format.checkSettings != nullptr) format.checkSettings();
    // A size that is no size at all is the rasteriser's to report.
    if (width > 0 && height > 0) format.checkSize(width, height);
  } catch (const Quorvante::GraphicsException& refused) {
    return refused.what();
  }
  return Quorvante::ReplacementFile::Refusal(fileName);
}

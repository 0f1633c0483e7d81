// The save drivers: each writes a finished RasterImage to a file in one format, showing its
// progress on the host's status line. The JPEG and BMP drivers let the image library's
// exceptions pass (GraphicsAbort when Esc cancels); the PNG driver reports its own failures
// and cannot be cancelled. saveformats.h holds them with what else the commands need.
#ifndef RASQET_HOST_SAVEDRIVERS_H
#define RASQET_HOST_SAVEDRIVERS_H

#include <cstdint>

#include "Graphics/imagecoder.h"
#include "Graphics/pngencoder.h"
#include "Graphics/rasterimage.h"

// The BMP driver's bits a pixel.
constexpr std::int32_t kBmpDriverBits = 24;

// JPEG with the quality, greyscale and progressive settings of exportOptions.
void SaveJpegFile(const Quorvante::RasterImage& image, const char* fileName);
// BMP, 24 bits a pixel.
void SaveBmpFile(const Quorvante::RasterImage& image, const char* fileName);
// PNG at exportOptions.pngLevel; cannot be cancelled, and shows an error box when it fails.
void SavePngFile(const Quorvante::RasterImage& image, const char* fileName);

// The error box of a failed PNG write: "Error saving PNG file!" and the system's reason.
void ShowPngFailure(const Quorvante::PngEncoder::PngError& failure);

// The progress callbacks: the percentage on the status line, cancel while Esc is held.
void JpegProgress(Quorvante::ImageCoder& coder, std::uintptr_t data, std::uint32_t currentPass,
                  std::uint32_t passCount, std::uint32_t progress, bool& cancel);
// BMP shows 100 less the percentage: its encoder counts rows from the bottom.
void BmpProgress(Quorvante::ImageCoder& coder, std::uintptr_t data, std::uint32_t currentPass,
                 std::uint32_t passCount, std::uint32_t progress, bool& cancel);
// PNG shows the percentage and never cancels: once writing, a PNG file is finished.
void PngProgress(Quorvante::ImageCoder& coder, std::uintptr_t data, std::uint32_t currentPass,
                 std::uint32_t passCount, std::uint32_t progress, bool& cancel);

#endif

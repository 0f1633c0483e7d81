// The save drivers: each writes a finished RasterImage to a file in one format, showing its
// progress on the host's status line. The JPEG and BMP drivers let the image library's
// exceptions pass (GraphicsAbort when Esc cancels); the PNG driver reports its own failures.
#ifndef RASQET_HOST_SAVEDRIVERS_H
#define RASQET_HOST_SAVEDRIVERS_H

#include <cstdint>
#include <string>

#include "Graphics/imagecoder.h"
#include "Graphics/rasterimage.h"

using SaveDriver = void (*)(const Quorvante::RasterImage& image, const char* fileName);

// JPEG with the quality, greyscale and progressive settings of exportOptions.
void SaveJpegFile(const Quorvante::RasterImage& image, const char* fileName);
// BMP, 24 bits a pixel.
void SaveBmpFile(const Quorvante::RasterImage& image, const char* fileName);
// PNG at exportOptions.pngLevel; cannot be cancelled, and shows an error box when it fails.
void SavePngFile(const Quorvante::RasterImage& image, const char* fileName);

// Why `save` would refuse to write a width x height picture to fileName with the current
// settings, found before the picture is drawn (which may take long): a target that exists and
// is no regular file (a pipe would hang the write, a device takes nothing), a size the format
// cannot hold, a JPEG quality out of range. The writer's own message; empty when the write may
// go ahead.
std::string SaveRefusal(SaveDriver save, const char* fileName, std::int32_t width,
                        std::int32_t height);

// The progress callbacks: the percentage on the status line, cancel while Esc is held.
void JpegProgress(Quorvante::ImageCoder& coder, std::uintptr_t data, std::uint32_t currentPass,
                  std::uint32_t passCount, std::uint32_t progress, bool& cancel);
// BMP shows 100 less the percentage: its encoder counts rows from the bottom.
void BmpProgress(Quorvante::ImageCoder& coder, std::uintptr_t data, std::uint32_t currentPass,
                 std::uint32_t passCount, std::uint32_t progress, bool& cancel);

#endif

/*
 * Turns parsed EncodeOptions into settings of the library's BMP, JPEG or PNG encoder and writes
 * options.output. WriteEncodedImage picks the writer by format, and its JPEG branch wraps the
 * raster as rows so that it shares WriteJpegRows. Settings that go through Apply turn the
 * library's GraphicsException into an OptionError naming the option as written. Other calls let
 * their exceptions pass unchanged.
 */
#include "tools/encodewriters.h"

#include <cstdio>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/bmpencoder.h"
#include "Graphics/pngencoder.h"

namespace rasqet {

namespace {

void PrintProgress(Quorvante::ImageCoder&, std::uintptr_t, std::uint32_t currentPass,
                   std::uint32_t passCount, std::uint32_t progress, bool&) {
  // Prints "pass/count progress", such as "1/1 0" then "1/1 100" for a one-pass BMP; the coder,
  // user data and abort flag are left alone.
  std::fprintf(stderr, "%u/%u %u\n", currentPass, passCount, progress);
}

// Runs one setter; the library's refusal becomes an OptionError naming the option.
template <class Setter>
void Apply(const EncodeOptions& options, const char* option, Setter set) {
  // Only GraphicsException is converted; any other exception thrown by the setter leaves Apply as
  // it was thrown.
  try {
    set();
  } catch (const Quorvante::GraphicsException& e) {
    throw OptionError(options.Given(option) + ": " + e.what());
  }
}

void WriteBmp(const EncodeOptions& options, const Quorvante::RasterImage& image) {
  Quorvante::BmpEncoder encoder;
  Apply(options, "--bmp-bits", [&] { encoder.SetBitsPerPixel(options.bmpBits); });
  encoder.SetAlphaChannel(options.alpha);
  if (options.progress) encoder.SetProgressFunction(PrintProgress, 0);
  encoder.WriteImageFile(options.output, image);
}

// The PNG driver's status-line texts, on stderr.
void PrintPngProgress(Quorvante::ImageCoder&, std::uintptr_t, std::uint32_t, std::uint32_t,
                      std::uint32_t progress, bool&) {
  std::fprintf(stderr, "Saving PNG file... %u%%\n", progress);
}

void WritePng(const EncodeOptions& options, const Quorvante::RasterImage& image) {
  Quorvante::PngEncoder encoder;
  encoder.SetCompressionLevel(options.pngLevel);
  if (options.progress) {
    std::fprintf(stderr, "Saving PNG file...\n");
    encoder.SetProgressFunction(PrintPngProgress, 0);
  }
  encoder.WriteImageFile(options.output, image);
}

}  // namespace

void WriteJpegRows(const EncodeOptions& options, Quorvante::PixelRows& image) {
  Quorvante::JpegEncoder encoder;
  Apply(options, "--quality", [&] { encoder.SetQuality(options.quality); });
  encoder.SetGrayscale(options.grayscale);
  // Before the scans: a change of mode loads the mode's default plan.
  encoder.SetProgressive(options.progressive);
  encoder.SetRestartRows(options.restartRows);
  // Component ids run from 1 to 3 for Y, Cb and Cr, and all three are applied even without
  // --sampling, using the 1x1 defaults.
  for (std::uint32_t id = 1; id <= 3; ++id) {
    const SamplingFactor& s = options.sampling[id - 1];
    Apply(options, "--sampling",
          [&] { encoder.SetComponentSampling(id, s.horizontal, s.vertical); });
  }
  if (!options.scans.empty()) {
    // Every entry is zeroed first, so a given plan replaces the whole table instead of leaving
    // default entries behind it.
    for (std::uint32_t i = 0; i < Quorvante::kScanTableSize; ++i) encoder.SetScan(i, 0, 0, 0);
    // More entries than the table holds fail with the encoder's own message.
    for (std::size_t i = 0; i < options.scans.size(); ++i) {
      const ScanEntry& scan = options.scans[i];
      Apply(options, "--scan", [&] {
        encoder.SetScan(static_cast<std::uint32_t>(i), scan.componentMask, scan.spectralEnd,
                        scan.successiveApproximation);
      });
    }
  }
  // Applied even when no comment was given, in which case the comment is empty.
  Apply(options, "--comment", [&] { encoder.SetComment(options.comment); });
  encoder.SetThreads(options.threads);  // checked when parsed
  if (options.progress) encoder.SetProgressFunction(PrintProgress, 0);
  encoder.WriteRowsFile(options.output, image);
}

void WriteEncodedImage(const EncodeOptions& options, const Quorvante::RasterImage& image) {
  switch (options.format) {
    case OutputFormat::kBmp:
      return WriteBmp(options, image);
    case OutputFormat::kJpeg: {
      // The JPEG encoder takes rows, so the whole raster is handed over as rows to the shared
      // writer.
      Quorvante::RasterRows rows(image);
      return WriteJpegRows(options, rows);
    }
    case OutputFormat::kPng:
      return WritePng(options, image);
  }
}

}  // namespace rasqet

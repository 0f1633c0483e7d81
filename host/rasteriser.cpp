#include "host/rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "Graphics/largepages.h"
#include "host/blackandwhite.h"
#include "host/exportoptions.h"
#include "host/sectiongeometry.h"
#include "host/statusline.h"

namespace {

const char kOutOfMemory[] = "Error: Out of memory!";
const char kInvalidSize[] = "Error: Invalid bitmap size";
// Why there is nothing to draw, by PlanView's answer.
const char* NothingToDraw(ViewProblem problem) {
  switch (problem) {
    case ViewProblem::kNoArea:
      return "Error: Nothing to draw: no area (an empty drawing, or corners on one point as 32-bit "
             "floats hold them)";
    case ViewProblem::kTooFarApart:
      return "Error: Nothing to draw: the corners lie too far apart for the drawing's 32-bit "
             "coordinates";
    case ViewProblem::kInseparable:
      return "Error: Nothing to draw: the corners lie too close together for their distance "
             "from the drawing's origin";
    default:
      return "Error: Nothing to draw: the rectangle's corners are no numbers";
  }
}
const char kNoPixelsMessage[] = "Error: Couldn't get pixels with GetDIBits()";

// Leaves the reason on the status line for "Couldn't create bitmap" (DrawPictureFor).
int Fail(const char* reason) {
  _StatusMsg(reason);
  return kRasteriseFailed;
}

// The display's information context and a memory context compatible with it, for one image.
class DrawingContexts {
 public:
  DrawingContexts()
      : display(CreateICA("DISPLAY", nullptr, nullptr, nullptr)),
        memory(display ? CreateCompatibleDC(display) : nullptr) {}
  ~DrawingContexts() {
    if (memory) DeleteDC(memory);
    if (display) DeleteDC(display);
  }
  DrawingContexts(const DrawingContexts&) = delete;
  DrawingContexts& operator=(const DrawingContexts&) = delete;

  bool Usable() const { return memory != nullptr; }

  HDC const display;
  HDC const memory;
};

// One band's bitmap, compatible with the display; deleted when the band is done.
class BandBitmap {
 public:
  BandBitmap(HDC display, std::int32_t width, std::int32_t height)
      : handle(CreateCompatibleBitmap(display, width, height)) {}
  ~BandBitmap() {
    if (handle) DeleteObject(handle);
  }
  BandBitmap(const BandBitmap&) = delete;
  BandBitmap& operator=(const BandBitmap&) = delete;

  HBITMAP const handle;
};

// The rows one band draws: raster rows [firstRow, firstRow + rows).
struct Band {
  std::int32_t firstRow;
  std::int32_t rows;
};

// Fills a rectangle of the current band bitmap in the current colour. Corners go in order,
// whichever order the host would take.
void FillPixels(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  PixelRect rect = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  DevSRect(&rect);
}

// Blank: the margins the widening added take the background colour again once the entities
// are drawn. Side columns run through every band; the rows at the top and bottom of the
// picture are filled where they cross this band.
void BlankMargins(const PictureView& view, const Band& band, std::int32_t width,
                  std::int32_t height) {
  if (view.left > 0) FillPixels(0, 0, view.left, band.rows);
  if (view.right > 0) FillPixels(width - view.right, 0, width, band.rows);
  const std::int32_t topEnd = std::min(view.top - band.firstRow, band.rows);
  if (topEnd > 0) FillPixels(0, 0, width, topEnd);
  const std::int32_t bottomStart = std::max(height - view.bottom - band.firstRow, 0);
  if (view.bottom > 0 && bottomStart < band.rows) FillPixels(0, bottomStart, width, band.rows);
}

enum class BandResult { kDrawn, kNoBitmap, kNoPixels };

// Draws one band into its own bitmap and copies its rows into the image. The host sees the
// whole picture's window on the whole picture's pixel rectangle, moved up by the band's
// first row: every band places a point exactly where one band would.
BandResult DrawBand(const DrawingContexts& contexts, Quorvante::RasterImage& image,
                    const PictureView& view, const Band& band, int background) {
  const std::int32_t width = image.Width();
  BandBitmap bitmap(contexts.display, width, band.rows);
  if (!bitmap.handle) return BandResult::kNoBitmap;
  HGDIOBJ previous = SelectObject(contexts.memory, bitmap.handle);
  if (!previous) return BandResult::kNoBitmap;

  DevUseBitmap(contexts.memory);
  DevUseColor(background);
  FillPixels(0, 0, width, band.rows);
  PixelRect picture = {0, -band.firstRow, width, image.Height() - band.firstRow};
  SetBMView(view.window.x0, view.window.y0, view.window.x1, view.window.y1, &picture);
  DLScan(0, DrawEntity, 0, 0, 0);
  DevUseColor(background);
  if (exportOptions.spareAreaMode == kSpareAreaBlank) {
    BlankMargins(view, band, width, image.Height());
  }
  DevUsePrior();
  SelectObject(contexts.memory, previous);

  // A top-down DIB of 32-bit pixels is the raster's own layout: the rows go straight in.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -band.rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  Quorvante::Pixel* destination = image.Pixels() + std::size_t(band.firstRow) * std::size_t(width);
  const int copied = GetDIBits(contexts.memory, bitmap.handle, 0, static_cast<UINT>(band.rows),
                               destination, &info, DIB_RGB_COLORS);
  return copied == band.rows ? BandResult::kDrawn : BandResult::kNoPixels;
}

// The pixels a band's bitmap may hold: kBandPixels, or fewer where RASQET_BAND_PIXELS says so
// (tests draw in many bands that way; a host whose GDI refuses large bitmaps could too).
std::int32_t BandPixels() {
  const char* text = std::getenv("RASQET_BAND_PIXELS");
  if (text == nullptr) return kBandPixels;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= 1 && value < kBandPixels
             ? static_cast<std::int32_t>(value)
             : kBandPixels;
}

}  // namespace

int RasteriseSection(Quorvante::RasterImage& image, std::int32_t width, std::int32_t height,
                     WorldRect& rect, double* floatStep, Quorvante::DrawnRows* drawn) {
  _StatusMsg("Preparing image...");
  BandLayout bands;
  if (!PlanBands(width, height, BandPixels(), bands)) return Fail(kInvalidSize);
  PictureView view;
  const ViewProblem problem = PlanView(rect, width, height, view);
  if (problem != ViewProblem::kDrawable) return Fail(NothingToDraw(problem));
  try {
    // Every row is drawn by a band: the raster is not cleared first, and its memory is first
    // touched by the bands, in large pages where the system offers them.
    image.SetSizeUnfilled(width, height);
    Quorvante::PreferLargePages(
        image.Pixels(), std::size_t(width) * std::size_t(height) * sizeof(Quorvante::Pixel));
  } catch (const std::bad_alloc&) {
    return Fail(kOutOfMemory);
  } catch (const std::length_error&) {
    return Fail(kInvalidSize);
  }
  rect = view.window;
  if (floatStep != nullptr) *floatStep = view.floatStep;

  const HeaderRec* header = _GetHeaderAdr();
  const int background = exportOptions.blackAndWhite ? kWhiteIndex
                         : header                    ? header->backgroundColour & 0xFF
                                                     : kWhiteIndex;
  DrawingContexts contexts;
  if (!contexts.Usable()) return Fail(kOutOfMemory);
  for (std::int32_t i = 0; i < bands.bandCount; ++i) {
    if (i > 0) {
      ShowPercent("Preparing image... !01%",
                  static_cast<std::uint32_t>(std::int64_t{i} * 100 / bands.bandCount));
      if (EscapeHeld()) {
        _StatusMsg("Saving cancelled");
        return kRasteriseCancelled;
      }
    }
    const Band band = {bands.FirstRow(i), bands.Rows(i)};
    switch (DrawBand(contexts, image, view, band, background)) {
      case BandResult::kDrawn:
        break;
      case BandResult::kNoBitmap:
        return Fail(kOutOfMemory);
      case BandResult::kNoPixels:
        _ErrorBox(kNoPixelsMessage);
        _StatusMsg(nullptr);
        return kRasteriseFailed;
    }
    if (drawn != nullptr) drawn->Drawn(band.firstRow + band.rows);
  }
  _StatusMsg(nullptr);
  return kRasterised;
}

int WINAPI DrawEntity(void*, const EntityRec* entity, void*, void*) {
  if (entity && (!_AskLayerHidden(entity->layer) || entity->type == kEntityAnnotation)) {
    EDraw1(entity);
  }
  return 0;
}

void CropBitmapToSection(const WorldRect& rect) {
  CropToAspect(rect, exportOptions.width, exportOptions.height);
}

bool DrawPictureFor(Quorvante::RasterImage& image, WorldRect rect, const SaveFormat& format,
                    const char* fileName, std::string& notice, Quorvante::DrawnRows* drawn) {
  notice.clear();
  if (exportOptions.spareAreaMode == kSpareAreaCrop) CropBitmapToSection(rect);
  const std::string refusal =
      SaveRefusal(format, fileName, exportOptions.width, exportOptions.height);
  if (!refusal.empty()) {
    const std::string message = "Error: " + refusal;
    _ErrorBox(message.c_str());
    return false;
  }
  double floatStep = 0;
  switch (
      RasteriseSection(image, exportOptions.width, exportOptions.height, rect, &floatStep, drawn)) {
    case kRasterised:
      if (floatStep > 1) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Warning: the drawing lies so far from its origin that lines in this "
                      "picture may be up to %.0f pixels off",
                      std::ceil(floatStep / 2));
        notice = text;
      }
      return true;
    case kRasteriseCancelled:
      return false;
    default:
      _ErrorBox("Error: Couldn't create bitmap");
      return false;
  }
}

void DrawAndSave(const WorldRect& rect, const SaveFormat& format, const char* fileName) {
  Quorvante::RasterImage image;
  std::string notice;
  if (format.startBehind != nullptr) {
    const std::unique_ptr<WriteBehind> writer = format.startBehind(image, fileName);
    if (!DrawPictureFor(image, rect, format, fileName, notice, &writer->Rows())) return;
    writer->Finish();
  } else {
    if (!DrawPictureFor(image, rect, format, fileName, notice)) return;
    format.save(image, fileName);
  }
  if (!notice.empty()) _StatusMsg(notice.c_str());
}

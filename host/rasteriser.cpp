#include "host/rasteriser.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "host/blackandwhite.h"
#include "host/exportoptions.h"
#include "host/sectiongeometry.h"

namespace {

const char kOutOfMemory[] = "Error: Out of memory!";
const char kInvalidSize[] = "Error: Invalid bitmap size";
const char kNothingToDraw[] = "Error: Nothing to draw";
const char kNoPixelsMessage[] = "Error: Couldn't get pixels with GetDIBits()";

// Leaves the reason on the status line for "Couldn't create bitmap" (RasteriseOrReport).
int Fail(const char* reason) {
  _StatusMsg(reason);
  return 0;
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

// Where one band sits: rows of the world and of the raster.
struct Band {
  std::int32_t firstRow;  // the band's first raster row
  float top, bottom;      // the window's world y range
};

// Fills a rectangle of the current band bitmap in the current colour. Corners go in order,
// whichever order the host would take.
void FillPixels(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  PixelRect rect = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  DevSRect(&rect);
}

// Blank: the margins the widening added take the background colour again once the entities
// are drawn. Side columns run through every band; the rows at the top and bottom of the raster
// are filled where they cross this band.
void BlankMargins(const BandLayout& bands, const Band& band, std::int32_t width,
                  std::int32_t bitmapHeight, const Margins& margins, std::int32_t marginRows) {
  if (margins.columns != 0) {
    FillPixels(0, 0, margins.columns, bitmapHeight);
    FillPixels(width - margins.columns, 0, width, bitmapHeight);
  }
  if (marginRows <= 0) return;
  const std::int32_t rows = bands.RowsPerBand();
  const std::int32_t first = band.firstRow;
  // Top margin: raster rows [0, marginRows); bottom: [H' - marginRows, H').
  const std::int32_t topEnd = std::min(marginRows - first, rows);
  if (topEnd > 0) FillPixels(0, 0, width, topEnd);
  const std::int32_t bottomStart = std::max(bands.rasterHeight - marginRows - first, 0);
  if (bottomStart < rows) FillPixels(0, bottomStart, width, bitmapHeight);
}

enum class BandResult { kDrawn, kNoBitmap, kNoPixels };

// Draws one band into its own bitmap and copies its rows into the image.
BandResult DrawBand(const DrawingContexts& contexts, Quorvante::RasterImage& image,
                    const BandLayout& bands, const Band& band, const WorldRect& rect,
                    const Margins& margins, std::int32_t marginRows, int background) {
  const std::int32_t width = image.Width();
  const std::int32_t bitmapHeight = bands.bandPitch + 1;
  BandBitmap bitmap(contexts.display, width, bitmapHeight);
  if (!bitmap.handle) return BandResult::kNoBitmap;
  HGDIOBJ previous = SelectObject(contexts.memory, bitmap.handle);
  if (!previous) return BandResult::kNoBitmap;

  DevUseBitmap(contexts.memory);
  DevUseColor(background);
  FillPixels(0, 0, width, bitmapHeight);
  PixelRect view = {0, 0, width, bands.bandPitch + 2};
  SetBMView(rect.x0, band.bottom, rect.x1, band.top, &view);
  DLScan(0, DrawEntity, 0, 0, 0);
  DevUseColor(background);
  if (exportOptions.spareAreaMode == kSpareAreaBlank) {
    BlankMargins(bands, band, width, bitmapHeight, margins, marginRows);
  }
  DevUsePrior();
  SelectObject(contexts.memory, previous);

  // A top-down DIB of 32-bit pixels is the raster's own layout: the rows go straight in.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -bands.bandPitch;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const std::int32_t rows = bands.RowsPerBand();
  Quorvante::Pixel* destination = image.Pixels() + std::size_t(band.firstRow) * std::size_t(width);
  const int copied = GetDIBits(contexts.memory, bitmap.handle, 0, static_cast<UINT>(rows),
                               destination, &info, DIB_RGB_COLORS);
  return copied == rows ? BandResult::kDrawn : BandResult::kNoPixels;
}

}  // namespace

int RasteriseSection(Quorvante::RasterImage& image, std::int32_t width, std::int32_t height,
                     WorldRect& rect) {
  _StatusMsg("Preparing image...");
  BandLayout bands;
  if (!PlanBands(width, height, bands)) return Fail(kInvalidSize);
  Margins margins;
  if (!MatchAspect(rect, width, bands.AspectHeight(), margins)) return Fail(kNothingToDraw);
  try {
    image.SetSize(width, bands.rasterHeight);
  } catch (const std::bad_alloc&) {
    return Fail(kOutOfMemory);
  } catch (const std::length_error&) {
    return Fail(kInvalidSize);
  }

  // One pitch in y is the widened height over H' + N, so rows are as wide as columns. The
  // raster shows H' of those rows, the spare N split above and below, and band i shows raster
  // rows i * H'/N onwards: each band continues the one above it exactly.
  const double pitch = (static_cast<double>(rect.y1) - rect.y0) / bands.AspectHeight();
  const double top = rect.y1 - pitch * bands.bandCount / 2;
  const std::int32_t marginRows = margins.rows - bands.bandCount / 2;
  const HeaderRec* header = _GetHeaderAdr();
  const int background = exportOptions.blackAndWhite ? kWhiteIndex
                         : header                    ? header->backgroundColour & 0xFF
                                                     : kWhiteIndex;

  DrawingContexts contexts;
  if (!contexts.Usable()) return Fail(kOutOfMemory);
  for (std::int32_t i = 0; i < bands.bandCount; ++i) {
    Band band;
    band.firstRow = i * bands.RowsPerBand();
    const double bandTop = top - pitch * band.firstRow;
    band.top = static_cast<float>(bandTop);
    band.bottom = static_cast<float>(bandTop - pitch * (bands.bandPitch + 2));
    switch (DrawBand(contexts, image, bands, band, rect, margins, marginRows, background)) {
      case BandResult::kDrawn:
        break;
      case BandResult::kNoBitmap:
        return Fail(kOutOfMemory);
      case BandResult::kNoPixels:
        _ErrorBox(kNoPixelsMessage);
        _StatusMsg(nullptr);
        return 0;
    }
  }
  _StatusMsg(nullptr);
  return 1;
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

bool RasteriseOrReport(Quorvante::RasterImage& image, WorldRect rect) {
  if (exportOptions.spareAreaMode == kSpareAreaCrop) CropBitmapToSection(rect);
  if (!RasteriseSection(image, exportOptions.width, exportOptions.height, rect)) {
    _ErrorBox("Error: Couldn't create bitmap");
    return false;
  }
  return true;
}

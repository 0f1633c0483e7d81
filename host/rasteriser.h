// The drawing rasteriser: lets the host draw a rectangle of the current drawing, band by band,
// into off-screen GDI bitmaps and copies their pixels into a RasterImage.
#ifndef RASQET_HOST_RASTERISER_H
#define RASQET_HOST_RASTERISER_H

#include <cstdint>
#include <string>

#include "Graphics/drawnrows.h"
#include "Graphics/rasterimage.h"
#include "host/hostinterface.h"
#include "host/saveformats.h"

// RasteriseSection's results.
constexpr int kRasteriseFailed = 0;  // after telling the user why
constexpr int kRasterised = 1;
constexpr int kRasteriseCancelled = -1;  // Esc between two bands; "Saving cancelled" shown

// Fills image with rect drawn at exactly width x height pixels, the rectangle's edges on the
// outer pixels and the rest widened to the bitmap's aspect ratio (PlanView); rect, with
// x0 <= x1 and y0 <= y1, becomes the window the picture shows. Shows how many of its bands are
// drawn on the status line, and stops when Esc is held between two bands. floatStep, when
// given, receives how many pixels a float at the window's coordinates may miss (PlanView).
// drawn, when given, hears of each band's rows as soon as they are in the image.
int RasteriseSection(Quorvante::RasterImage& image, std::int32_t width, std::int32_t height,
                     WorldRect& rect, double* floatStep = nullptr,
                     Quorvante::DrawnRows* drawn = nullptr);

// The DLScan callback that draws one entity: those on shown layers, and annotations on any
// layer.
int WINAPI DrawEntity(void* hostValue0, const EntityRec* entity, void* hostValue2,
                      void* hostValue3);

// Crop: shrinks exportOptions.width or .height in memory to rect's aspect ratio, so that
// hardly any margin remains; called before RasteriseSection with the reduced size.
void CropBitmapToSection(const WorldRect& rect);

// Fills image with rect at the size of exportOptions, cropped to rect first when Crop is
// chosen: what the commands and export routines write in `format` to fileName. First asks the
// writer whether it would take such a picture and file (SaveRefusal), so that a refusal comes
// before the long drawing work. False after telling the user why: the writer's refusal, or
// "Couldn't create bitmap" (the reason is on the status line or in an error box before it), or
// nothing more when Esc cancelled the drawing.
// Where floats cannot place lines to a pixel (a drawing far from its origin), notice says so,
// for the status line once the picture is saved; else it is empty. drawn as for
// RasteriseSection.
bool DrawPictureFor(Quorvante::RasterImage& image, WorldRect rect, const SaveFormat& format,
                    const char* fileName, std::string& notice,
                    Quorvante::DrawnRows* drawn = nullptr);

// The whole export of rect to fileName: DrawPictureFor, then the format's save routine, then
// the notice. A format that writes behind the drawing starts before the first band.
void DrawAndSave(const WorldRect& rect, const SaveFormat& format, const char* fileName);

#endif

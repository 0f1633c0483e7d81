// The drawing rasteriser: lets the host draw a rectangle of the current drawing, band by band,
// into off-screen GDI bitmaps and copies their pixels into a RasterImage.
#ifndef RASQET_HOST_RASTERISER_H
#define RASQET_HOST_RASTERISER_H

#include <cstdint>

#include "Graphics/rasterimage.h"
#include "host/hostinterface.h"

// Fills image with rect drawn at exactly width x height pixels, the rectangle's edges on the
// outer pixels and the rest widened to the bitmap's aspect ratio (PlanView); rect, with
// x0 <= x1 and y0 <= y1, becomes the window the picture shows. Returns 1 when the image is
// complete; 0 after telling the user what went wrong.
int RasteriseSection(Quorvante::RasterImage& image, std::int32_t width, std::int32_t height,
                     WorldRect& rect);

// The DLScan callback that draws one entity: those on shown layers, and annotations on any
// layer.
int WINAPI DrawEntity(void* hostValue0, const EntityRec* entity, void* hostValue2,
                      void* hostValue3);

// Crop: shrinks exportOptions.width or .height in memory to rect's aspect ratio, so that
// hardly any margin remains; called before RasteriseSection with the reduced size.
void CropBitmapToSection(const WorldRect& rect);

// Fills image with rect at the size of exportOptions, cropped to rect first when Crop is
// chosen: what the commands and export routines write. False after telling the user
// "Couldn't create bitmap" (the reason is on the status line or in an error box before it).
bool RasteriseOrReport(Quorvante::RasterImage& image, WorldRect rect);

#endif

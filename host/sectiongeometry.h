// The arithmetic of drawing a section in bands: how many bands and how tall, how the world
// rectangle widens to the bitmap's aspect ratio, and how Crop shrinks the bitmap instead. No
// host calls here, so each rule can be checked on its own.
#ifndef RASQET_HOST_SECTIONGEOMETRY_H
#define RASQET_HOST_SECTIONGEOMETRY_H

#include <cstdint>

#include "host/hostinterface.h"

// Bands keep each GDI bitmap near or below four million pixels.
constexpr std::int32_t kBandPixels = 4000000;

struct BandLayout {
  std::int32_t bandCount = 0;     // N = W x H / kBandPixels + 1
  std::int32_t rasterHeight = 0;  // H': the requested height raised to a multiple of N
  std::int32_t bandPitch = 0;     // B = H'/N + 1; a band's bitmap is B + 1 rows high

  // Raster rows each band fills: H'/N.
  std::int32_t RowsPerBand() const { return rasterHeight / bandCount; }
  // The height the aspect ratio is matched to: H' + N, one band pitch per band.
  std::int32_t AspectHeight() const { return rasterHeight + bandCount; }
};

// False when the width or height is not positive or the raster's pixel or byte count does not
// fit the image's 32-bit pixel count or the address space.
bool PlanBands(std::int32_t width, std::int32_t height, BandLayout& layout);

// Columns at each side (mx) and rows at the top and bottom (my) that the widening added.
struct Margins {
  std::int32_t columns = 0;
  std::int32_t rows = 0;
};

// Widens rect in place, as 32-bit floats, to the aspect ratio width : aspectHeight, half the
// widening on each side. False, with rect unchanged, when there is nothing to draw: corners
// that are not finite, out of order, or that span no area (a rectangle of zero width or zero
// height alone is widened like any other).
bool MatchAspect(WorldRect& rect, std::int32_t width, std::int32_t aspectHeight, Margins& margins);

// Crop: reduces width or height so that the bitmap takes rect's aspect ratio, cutting the
// whole widening MatchAspect would add. Leaves both as they are when there is nothing to draw
// or the size is not positive; keeps at least one pixel.
void CropToAspect(const WorldRect& rect, std::int32_t& width, std::int32_t& height);

#endif

// The arithmetic of drawing a section in bands: how many bands and which rows, which world
// window the picture shows (the rectangle widened to the bitmap's aspect ratio), and how Crop
// shrinks the bitmap instead. No host calls here, so each rule can be checked on its own.
#ifndef RASQET_HOST_SECTIONGEOMETRY_H
#define RASQET_HOST_SECTIONGEOMETRY_H

#include <cstdint>

#include "host/hostinterface.h"

// Bands keep each GDI bitmap near or below four million pixels.
constexpr std::int32_t kBandPixels = 4000000;

// Bands split the drawing work only: the raster is the size asked for, and band i fills its
// rows [FirstRow(i), FirstRow(i + 1)), the heights differing by one row at most.
struct BandLayout {
  std::int32_t bandCount = 0;  // N = W x H / band pixels + 1
  std::int32_t height = 0;     // the raster's height, as asked

  std::int32_t FirstRow(std::int32_t band) const {
    return static_cast<std::int32_t>(std::int64_t{band} * height / bandCount);
  }
  std::int32_t Rows(std::int32_t band) const { return FirstRow(band + 1) - FirstRow(band); }
};

// False when the width or height is not positive or the raster's pixel or byte count does not
// fit the image's 32-bit pixel count or the address space. bandPixels is at least 1.
bool PlanBands(std::int32_t width, std::int32_t height, std::int32_t bandPixels,
               BandLayout& layout);

// The whole picture's view of the world: SetBMView maps `window` onto the pixel rectangle
// (0, 0, W, H), in every band (a band moves that rectangle up, never the window, so that no
// seam can come from rounding). One pitch per row and per column, as the aspect rule wants.
//
// The asked rectangle's edges fall inside the first and last columns and rows, whichever way
// the host maps the window's far edge: a quarter pixel in from the outer pixel edges where the
// window's edges fall on the rectangle's pixel edges (far edge exclusive), three quarters where
// they fall on its first and last pixels' centres (far edge inclusive). A frame around the
// drawing is thus whole in the picture. Half the widening lies on each side.
struct PictureView {
  WorldRect window;  // as 32-bit floats, as the host takes them
  // Whole columns and rows beside the asked rectangle (far edge exclusive): Blank fills them.
  std::int32_t left = 0, right = 0, top = 0, bottom = 0;
  // Pixels by which a 32-bit float at the window's coordinates may miss its place: above 1
  // the drawing lies so far from its origin that the host cannot place lines to a pixel.
  double floatStep = 0;
};

// Why there is nothing to draw, or kDrawable.
enum class ViewProblem {
  kDrawable,
  kNotANumber,   // corners that are not finite numbers, or out of order
  kNoArea,       // both corners on one point
  kInseparable,  // floats cannot part the window's edges: too close for where they lie
  kTooFarApart,  // the window (the corners with the widening) runs beyond the float range
};

// The view of rect at width x height pixels.
ViewProblem PlanView(const WorldRect& rect, std::int32_t width, std::int32_t height,
                     PictureView& view);

// The rectangle a picture of a drawing whose extents are one point shows: a small square
// centred on it, which PlanView widens to the picture's aspect as it does a section of no
// width. Wide enough for 32-bit floats to part its edges where the point lies; the point
// itself when there is no such square (not a number, or at the end of the float range).
WorldRect AroundPoint(float x, float y);

// Crop: reduces width or height so that the bitmap takes rect's aspect ratio, cutting the
// whole widening. Leaves both as they are when there is nothing to draw
// or the size is not positive; keeps at least one pixel.
void CropToAspect(const WorldRect& rect, std::int32_t& width, std::int32_t& height);

#endif

// The writers behind rasqet-encode, one per output format.
#ifndef RASQET_TOOLS_ENCODEWRITERS_H
#define RASQET_TOOLS_ENCODEWRITERS_H

#include <stdexcept>

#include "Graphics/pixelrows.h"
#include "Graphics/rasterimage.h"
#include "tools/encodeoptions.h"

namespace rasqet {

// The image library refused an option; the text names the option as it was given and
// carries the library's message ("-q 0: Value Out of Range").
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes image to options.output in options.format. A setting the library refuses throws
// OptionError; errors of the write itself propagate as the library threw them.
void WriteEncodedImage(const EncodeOptions& options, const Quorvante::RasterImage& image);
// The JPEG writer of WriteEncodedImage, for pixels that come a few rows at a time.
void WriteJpegRows(const EncodeOptions& options, Quorvante::PixelRows& image);

}  // namespace rasqet

#endif

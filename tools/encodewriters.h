// The writers behind rasqet-encode, one per output format.
#ifndef RASQET_TOOLS_ENCODEWRITERS_H
#define RASQET_TOOLS_ENCODEWRITERS_H

#include <stdexcept>

#include "Graphics/rasterimage.h"
#include "tools/encodeoptions.h"

namespace rasqet {

// The PNG writer could not write the file whole; main reports it like a library error.
class PngWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes image to options.output in options.format. Library errors propagate as thrown.
void WriteEncodedImage(const EncodeOptions& options, const Quorvante::RasterImage& image);

}  // namespace rasqet

#endif

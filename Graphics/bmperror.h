// The BMP encoder's error: what the layout and the encoder throw to refuse or fail a write,
// with its message. BmpEncoder::BmpError names the same class, and callers catch it by that
// name or as a GraphicsException.
#ifndef QUORVANTE_BMPERROR_H
#define QUORVANTE_BMPERROR_H

#include <string>
#include <utility>

#include "Graphics/graphicsexceptions.h"

namespace Quorvante {

class BmpError : public GraphicsException {
 public:
  explicit BmpError(std::string text) : GraphicsException(std::move(text)) {}
};

}  // namespace Quorvante

#endif

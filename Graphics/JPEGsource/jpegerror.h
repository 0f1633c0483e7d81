// The encoder's error: what every check and stage throws to refuse or fail a write, with its
// message. JpegEncoder::JpegError names the same class.
#ifndef QUORVANTE_JPEGERROR_H
#define QUORVANTE_JPEGERROR_H

#include <string>
#include <utility>

#include "Graphics/graphicsexceptions.h"

namespace Quorvante {

class JpegError : public GraphicsException {
 public:
  explicit JpegError(std::string text) : GraphicsException(std::move(text)) {}
};

// Throws JpegError with text.
[[noreturn]] inline void ThrowJpegError(const char* text) {
  throw JpegError(text);
}

}  // namespace Quorvante

#endif

/*
 * Fills SystemReason's text from errno; zero leaves the reason empty.
 */
#include "Graphics/graphicsexceptions.h"

#include <cstring>

namespace Quorvante {

void SystemReason::SetSystemError(int error) {
  systemText = error != 0 ? std::strerror(error) : "";
}

}  // namespace Quorvante

#include "Graphics/JPEGsource/jpegcpu.h"

namespace Quorvante {

bool UseAvx() {
#if QUORVANTE_AVX_PATHS
  // The compiler's check includes the system's support for saving the AVX registers.
  static const bool available = [] {
    __builtin_cpu_init();  // safe whenever the first call comes
    return __builtin_cpu_supports("avx") != 0;
  }();
  return available;
#else
  return false;
#endif
}

}  // namespace Quorvante

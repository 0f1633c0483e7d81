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

bool UseAvx2() {
#if QUORVANTE_AVX_PATHS
  static const bool available = [] {
    __builtin_cpu_init();
    return UseAvx() && __builtin_cpu_supports("avx2") != 0;
  }();
  return available;
#else
  return false;
#endif
}

bool UseBmi2() {
#if QUORVANTE_AVX_PATHS
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi") != 0 && __builtin_cpu_supports("bmi2") != 0 &&
           __builtin_cpu_supports("lzcnt") != 0;
  }();
  return available;
#else
  return false;
#endif
}

bool UseAvx512() {
#if QUORVANTE_AVX_PATHS
  static const bool available = [] {
    __builtin_cpu_init();
    return UseAvx() && __builtin_cpu_supports("avx512f") != 0 &&
           __builtin_cpu_supports("avx512bw") != 0;
  }();
  return available;
#else
  return false;
#endif
}

bool UseAvx512Vbmi2() {
#if QUORVANTE_AVX_PATHS
  static const bool available = [] {
    __builtin_cpu_init();
    return UseAvx512() && __builtin_cpu_supports("avx512cd") != 0 &&
           __builtin_cpu_supports("avx512vbmi2") != 0;
  }();
  return available;
#else
  return false;
#endif
}

}  // namespace Quorvante

#include "Graphics/JPEGsource/jpegcpu.h"

#if QUORVANTE_AVX_PATHS
#include <cpuid.h>
#endif

namespace Quorvante {

#if QUORVANTE_AVX_PATHS
namespace {

// LZCNT from CPUID itself (extended leaf 0x80000001, ECX bit 5): GCC's __builtin_cpu_supports
// calls it "lzcnt" and clang's knows no name for it.
bool HasLzcnt() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0 && (ecx & (1u << 5)) != 0;
}

}  // namespace
#endif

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
    return __builtin_cpu_supports("bmi") != 0 && __builtin_cpu_supports("bmi2") != 0 && HasLzcnt();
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

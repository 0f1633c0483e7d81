#include "Graphics/JPEGsource/jpegcpu.h"

#include <cstdlib>
#include <cstring>

#if QUORVANTE_AVX_PATHS
#include <cpuid.h>
#endif

namespace Quorvante {

namespace {

constexpr CpuLevel kLevels[] = {CpuLevel::kScalar, CpuLevel::kSse2, CpuLevel::kAvx,
                                CpuLevel::kAvx512};

#if QUORVANTE_AVX_PATHS
// LZCNT from CPUID itself (extended leaf 0x80000001, ECX bit 5): GCC's __builtin_cpu_supports
// calls it "lzcnt" and clang's knows no name for it.
bool HasLzcnt() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0 && (ecx & (1u << 5)) != 0;
}
#endif

// The level a setting names; the highest for null or a word that names none.
CpuLevel Cap(const char* setting) {
  if (setting == nullptr) return CpuLevel::kAvx512;
  for (const CpuLevel level : kLevels) {
    if (std::strcmp(setting, CpuLevelName(level)) == 0) return level;
  }
  return CpuLevel::kAvx512;
}

}  // namespace

const char* CpuLevelName(CpuLevel level) {
  switch (level) {
    case CpuLevel::kScalar:
      return "scalar";
    case CpuLevel::kSse2:
      return "sse2";
    case CpuLevel::kAvx:
      return "avx";
    case CpuLevel::kAvx512:
      return "avx512";
  }
  return "?";
}

CpuFeatures DetectCpuFeatures() {
  CpuFeatures f;
#if QUORVANTE_AVX_PATHS
  // The compiler's checks of AVX and AVX-512 include the system's saving of their registers.
  __builtin_cpu_init();  // safe whenever the first call comes
  f.avx = __builtin_cpu_supports("avx") != 0;
  f.avx2 = __builtin_cpu_supports("avx2") != 0;
  f.bmi1 = __builtin_cpu_supports("bmi") != 0;
  f.bmi2 = __builtin_cpu_supports("bmi2") != 0;
  f.lzcnt = HasLzcnt();
  f.avx512f = __builtin_cpu_supports("avx512f") != 0;
  f.avx512bw = __builtin_cpu_supports("avx512bw") != 0;
  f.avx512cd = __builtin_cpu_supports("avx512cd") != 0;
  f.avx512vbmi2 = __builtin_cpu_supports("avx512vbmi2") != 0;
#endif
  return f;
}

CpuPaths ChooseCpuPaths(const CpuFeatures& machine, const char* setting) {
  const CpuLevel cap = Cap(setting);
  CpuPaths p;
  p.sse2Colour = cap >= CpuLevel::kSse2;
  p.avx = cap >= CpuLevel::kAvx && machine.avx;
  p.avx2 = p.avx && machine.avx2;
  p.bmi2 = cap >= CpuLevel::kAvx && machine.bmi1 && machine.bmi2 && machine.lzcnt;
  // The AVX-512 transform is compiled for AVX2 too.
  p.avx512 = cap >= CpuLevel::kAvx512 && p.avx2 && machine.avx512f && machine.avx512bw;
  p.avx512Vbmi2 = p.avx512 && machine.avx512cd && machine.avx512vbmi2;
  p.level = p.avx512 ? CpuLevel::kAvx512
            : p.avx  ? CpuLevel::kAvx
                     : (p.sse2Colour ? CpuLevel::kSse2 : CpuLevel::kScalar);
  return p;
}

const CpuPaths& ChosenCpuPaths() {
  static const CpuPaths chosen = ChooseCpuPaths(DetectCpuFeatures(), std::getenv("RASQET_CPU"));
  return chosen;
}

bool UseSse2Colour() {
  return ChosenCpuPaths().sse2Colour;
}
bool UseAvx() {
  return ChosenCpuPaths().avx;
}
bool UseAvx2() {
  return ChosenCpuPaths().avx2;
}
bool UseBmi2() {
  return ChosenCpuPaths().bmi2;
}
bool UseAvx512() {
  return ChosenCpuPaths().avx512;
}
bool UseAvx512Vbmi2() {
  return ChosenCpuPaths().avx512Vbmi2;
}

}  // namespace Quorvante

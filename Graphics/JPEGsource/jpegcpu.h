// The one place that decides which instructions the encoder uses beyond SSE2, which every
// build has. x86-64 builds carry AVX and AVX-512 versions of the transform, an AVX2 colour
// conversion, entropy coding loops compiled for BMI2 and an AVX-512 recording of sequential
// data units, and take the widest that the processor and system support, decided once per
// process; the results are the same bits either way. The environment variable RASQET_CPU caps
// the choice at a level, so that every path can be run and compared on one machine.
// 32-bit builds have the scalar and SSE2 levels alone: the 32-bit Windows compiler does not
// align the stack for spilled 32-byte registers, so AVX code there could fault.
#ifndef QUORVANTE_JPEGCPU_H
#define QUORVANTE_JPEGCPU_H

#if defined(__x86_64__) && !defined(_WIN32)
#define QUORVANTE_AVX_PATHS 1
#else
#define QUORVANTE_AVX_PATHS 0
#endif

namespace Quorvante {

// The levels RASQET_CPU names; each allows the paths of those below it.
//   scalar  no vector code where the encoder has a plain version: the colour conversion pixel
//           by pixel, the entropy coders without BMI2. The transform, the down-sampling and
//           the coders' zero tests have no version without SSE2, which x86-64 always has and
//           32-bit builds require, so they stay SSE2.
//   sse2    the colour conversion eight pixels at a time as well.
//   avx     the AVX transform, and where the processor has them the AVX2 colour conversion
//           (and PNM reading) and the BMI2 coding loops.
//   avx512  the AVX-512 transform, and where the processor has them the AVX-512 recording of
//           sequential data units.
enum class CpuLevel { kScalar, kSse2, kAvx, kAvx512 };

// "scalar", "sse2", "avx" or "avx512".
const char* CpuLevelName(CpuLevel level);

// What the processor and system support, as far as the choice goes. AVX and AVX-512 count only
// where the system saves their registers.
struct CpuFeatures {
  bool avx = false;
  bool avx2 = false;
  bool bmi1 = false;
  bool bmi2 = false;
  bool lzcnt = false;
  bool avx512f = false;
  bool avx512bw = false;
  bool avx512cd = false;
  bool avx512vbmi2 = false;
};

// This processor's features; none in a build without the AVX paths.
CpuFeatures DetectCpuFeatures();

// The paths taken, and the highest level they reach.
struct CpuPaths {
  CpuLevel level = CpuLevel::kSse2;
  bool sse2Colour = false;   // the colour conversion eight pixels at a time
  bool avx = false;          // the AVX transform
  bool avx2 = false;         // the AVX2 colour conversion and PNM reading
  bool bmi2 = false;         // the coding loops compiled for BMI1, BMI2 and LZCNT
  bool avx512 = false;       // the AVX-512 transform (foundation, byte and word; and AVX2)
  bool avx512Vbmi2 = false;  // the AVX-512 recording (conflict detection, VBMI2)
};

// The paths for a machine with these features and RASQET_CPU's value (null when unset). A value
// that names no level caps nothing, and a level above the machine's changes nothing: what the
// machine has is taken either way.
CpuPaths ChooseCpuPaths(const CpuFeatures& machine, const char* setting);

// This process's paths: this processor's, under RASQET_CPU as it was at the first call.
const CpuPaths& ChosenCpuPaths();

// The fields of ChosenCpuPaths, for the code that branches on them.
bool UseSse2Colour();
bool UseAvx();
bool UseAvx2();
bool UseBmi2();
bool UseAvx512();
bool UseAvx512Vbmi2();

}  // namespace Quorvante

#endif

// The one place that decides which instructions the encoder uses beyond SSE2, which every
// build has. x86-64 builds carry AVX and AVX-512 versions of the transform, an AVX2 colour
// conversion, entropy coding loops compiled for BMI2 and an AVX-512 recording of sequential
// data units, and take the widest that the processor and system support, decided once per
// process; the results are the same bits either way.
// 32-bit builds keep SSE2 alone: the 32-bit Windows compiler does not align the stack for
// spilled 32-byte registers, so AVX code there could fault.
#ifndef QUORVANTE_JPEGCPU_H
#define QUORVANTE_JPEGCPU_H

#if defined(__x86_64__) && !defined(_WIN32)
#define QUORVANTE_AVX_PATHS 1
#else
#define QUORVANTE_AVX_PATHS 0
#endif

namespace Quorvante {

// True when the build has the AVX paths and this processor can run them.
bool UseAvx();
// True when, beyond that, it can run AVX2 (the wider colour conversion).
bool UseAvx2();
// True when the build has the AVX paths and this processor has BMI1, BMI2 and LZCNT (the
// entropy coders' shifts and bit counts).
bool UseBmi2();
// True when, beyond that, it can run the AVX-512 transform (foundation and byte-and-word
// instructions).
bool UseAvx512();
// True when, beyond that, it has the conflict-detection and second vector-byte-manipulation
// instructions (bit counts and compression of 16-bit elements) that the wide recording of
// sequential data units needs.
bool UseAvx512Vbmi2();

}  // namespace Quorvante

#endif

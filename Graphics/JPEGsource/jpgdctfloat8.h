// The transform in floats with a row (then a column) of a block in each 256-bit register, as the
// AVX and AVX-512 versions share it: the outputs, their quantization and the check that decides
// whether the floats may stand for the doubles (FloatQuantization). Each file that includes it
// compiles its own copy for that file's instruction set (AVX at least), as jpgdctbutterfly.h.
#ifndef QUORVANTE_JPGDCTFLOAT8_H
#define QUORVANTE_JPGDCTFLOAT8_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "Graphics/JPEGsource/jpgdctbutterfly.h"
#include "Graphics/JPEGsource/jpgdctfloatbounds.h"

namespace Quorvante {
namespace {

// Rows r[0] to r[7] of an 8 x 8 block of floats become its columns.
inline void Transpose8(const __m256* r, __m256* columns) {
  __m256 t[8];  // pairs of rows interleaved: t[2i] elements 0, 1 | 4, 5, t[2i + 1] 2, 3 | 6, 7
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm256_unpacklo_ps(r[2 * i], r[2 * i + 1]);
    t[2 * i + 1] = _mm256_unpackhi_ps(r[2 * i], r[2 * i + 1]);
  }
  __m256 u[8];  // element k | k + 4 of rows 0-3 in u[k], of rows 4-7 in u[4 + k]
  for (int half = 0; half < 2; ++half) {
    const __m256* p = t + 4 * half;
    u[4 * half + 0] = _mm256_shuffle_ps(p[0], p[2], 0x44);
    u[4 * half + 1] = _mm256_shuffle_ps(p[0], p[2], 0xEE);
    u[4 * half + 2] = _mm256_shuffle_ps(p[1], p[3], 0x44);
    u[4 * half + 3] = _mm256_shuffle_ps(p[1], p[3], 0xEE);
  }
  for (int k = 0; k < 4; ++k) {
    columns[k] = _mm256_permute2f128_ps(u[k], u[4 + k], 0x20);
    columns[k + 4] = _mm256_permute2f128_ps(u[k], u[4 + k], 0x31);
  }
}

// Quotients rounded half away from zero: truncated after adding a half of their sign.
inline __m128i RoundedAway(__m256d w) {
  const __m256d away = _mm256_or_pd(_mm256_and_pd(w, _mm256_set1_pd(-0.0)), _mm256_set1_pd(0.5));
  return _mm256_cvttpd_epi32(_mm256_add_pd(w, away));
}

// The block's quantized coefficients from floats: rounded[u] lane v is coefficient (v, u).
// Returns false where some float quotient lies too near a rounding boundary for its rounding to
// be the double transform's; rounded then holds garbage. exactRounded receives the exact
// outputs (kExactOutputs' order) quantized in doubles, as the double transform rounds them;
// rounded's lanes for them are to be replaced. kAvx2: the including file is compiled for AVX2,
// which widens 16-bit integers in one instruction.
template <bool kAvx2>
__attribute__((always_inline)) inline bool FloatCoefficients(const std::uint8_t* samples,
                                                             std::size_t stride,
                                                             const FloatQuantization& quantization,
                                                             __m256i* rounded,
                                                             __m128i* exactRounded) {
  __m128i exact[8];
  ColumnPassIntegers(samples, stride, exact);
  __m256 in[8];  // each vector as eight floats, one per column
  for (int i = 0; i < 8; ++i) {
    if constexpr (kAvx2) {
      in[i] = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(exact[i]));
    } else {
      const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(exact[i], exact[i]), 16);
      const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(exact[i], exact[i]), 16);
      in[i] = _mm256_cvtepi32_ps(_mm256_insertf128_si256(_mm256_castsi128_si256(low), high, 1));
    }
  }
  __m256 t[8];  // t[v]: row v of the column pass output
  ButterflyRest(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], t, 1);

  __m256 e[8];  // e[x]: element x of every row
  Transpose8(t, e);
  __m256 r[8];  // r[u]: output u of every row, that is column u of the coefficients
  Butterfly(e[0] + e[7], e[1] + e[6], e[2] + e[5], e[3] + e[4], e[0] - e[7], e[1] - e[6],
            e[2] - e[5], e[3] - e[4], r, 1);

  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(INT32_MAX));
  __m256 tooNear = _mm256_setzero_ps();
  for (int u = 0; u < 8; ++u) {
    const __m256 w = _mm256_mul_ps(r[u], _mm256_loadu_ps(quantization.reciprocals + 8 * u));
    // The nearest integer whatever the rounding mode; exactly representable, so converting
    // it by truncation changes nothing.
    const __m256 nearest = _mm256_round_ps(w, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 distance = _mm256_and_ps(_mm256_sub_ps(w, nearest), magnitude);
    tooNear = _mm256_or_ps(
        tooNear,
        _mm256_cmp_ps(distance, _mm256_loadu_ps(quantization.limits + 8 * u), _CMP_NLT_UQ));
    rounded[u] = _mm256_cvttps_epi32(nearest);
  }
  // Rows 0 and 4 of columns 0 and 4.
  const __m256 rows04 = _mm256_unpacklo_ps(r[0], r[4]);  // row 0 of columns 0, 4 | row 4 of them
  const __m128 exactOutputs =
      _mm_movelh_ps(_mm256_castps256_ps128(rows04), _mm256_extractf128_ps(rows04, 1));
  *exactRounded = RoundedAway(
      _mm256_mul_pd(_mm256_cvtps_pd(exactOutputs), _mm256_loadu_pd(quantization.exactReciprocals)));
  return _mm256_testz_ps(tooNear, tooNear) != 0;
}

}  // namespace
}  // namespace Quorvante

#endif

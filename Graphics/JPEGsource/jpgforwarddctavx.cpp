// The forward transform with AVX: four columns (then four rows) of doubles per register
// instead of two, the same operations in the same order lane by lane, so the same bits as the
// SSE2 version; where the table allows, floats first, as in the AVX-512 version. Compiled for AVX
// by the pragmas below, after the headers that other files share; ForwardDct calls it only where
// UseAvx allows.
#include <immintrin.h>

#include <cstdint>

#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/JPEGsource/jpgforwarddct.h"
#include "Graphics/JPEGsource/jpgzigzag.h"

#if QUORVANTE_AVX_PATHS

// Every function from here to the end of the AVX section is compiled for AVX.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

#include "Graphics/JPEGsource/jpgdctbutterfly.h"
#include "Graphics/JPEGsource/jpgdctfloat8.h"

namespace Quorvante {
namespace forward_dct_paths {

namespace {

// Rows a, b, c, d of a 4 x 4 block of doubles become its columns.
inline void Transpose4(__m256d a, __m256d b, __m256d c, __m256d d, __m256d* out) {
  const __m256d ab0 = _mm256_unpacklo_pd(a, b);  // a0 b0 a2 b2
  const __m256d ab1 = _mm256_unpackhi_pd(a, b);  // a1 b1 a3 b3
  const __m256d cd0 = _mm256_unpacklo_pd(c, d);
  const __m256d cd1 = _mm256_unpackhi_pd(c, d);
  out[0] = _mm256_permute2f128_pd(ab0, cd0, 0x20);
  out[1] = _mm256_permute2f128_pd(ab1, cd1, 0x20);
  out[2] = _mm256_permute2f128_pd(ab0, cd0, 0x31);
  out[3] = _mm256_permute2f128_pd(ab1, cd1, 0x31);
}

// The version's block transform, inlined into its row loop.
__attribute__((always_inline)) inline void AvxBlock(const std::uint8_t* samples, std::size_t stride,
                                                    const ForwardDctTable& table,
                                                    std::int16_t* dataUnit) {
  __m128i exact[8];
  ColumnPassIntegers(samples, stride, exact);
  // Each 16-bit vector as two quadruples of doubles: in[i][h] = columns 4h to 4h + 3.
  __m256d in[8][2];
  for (int i = 0; i < 8; ++i) {
    in[i][0] = _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(exact[i], exact[i]), 16));
    in[i][1] = _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_unpackhi_epi16(exact[i], exact[i]), 16));
  }
  __m256d t[8][2];  // t[v][h]: row v of the column pass output, columns 4h to 4h + 3
  for (int h = 0; h < 2; ++h) {
    ButterflyRest(in[0][h], in[1][h], in[2][h], in[3][h], in[4][h], in[5][h], in[6][h], in[7][h],
                  &t[0][h], 2);
  }

  __m256d r[8][2];  // r[u][q]: output u of rows 4q to 4q + 3
  for (int q = 0; q < 2; ++q) {
    __m256d e[8];  // e[x]: element x of rows 4q to 4q + 3
    for (int h = 0; h < 2; ++h) {
      Transpose4(t[4 * q][h], t[4 * q + 1][h], t[4 * q + 2][h], t[4 * q + 3][h], &e[4 * h]);
    }
    Butterfly(e[0] + e[7], e[1] + e[6], e[2] + e[5], e[3] + e[4], e[0] - e[7], e[1] - e[6],
              e[2] - e[5], e[3] - e[4], &r[0][q], 2);
  }

  // Column u, rows 4q to 4q + 3, meet the reciprocals stored column by column. Every
  // quotient fits 16 bits (its magnitude is at most 2048), so packing with saturation keeps
  // the low 16 bits.
  const double* reciprocals = table.columnwiseReciprocals;
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const __m256d half = _mm256_set1_pd(0.5);
  alignas(16) std::int16_t columns[64];
  for (int u = 0; u < 8; ++u) {
    __m128i rounded[2];
    for (int q = 0; q < 2; ++q) {
      const __m256d w = _mm256_mul_pd(r[u][q], _mm256_loadu_pd(reciprocals + 8 * u + 4 * q));
      const __m256d away = _mm256_or_pd(_mm256_and_pd(w, signBit), half);
      rounded[q] = _mm256_cvttpd_epi32(_mm256_add_pd(w, away));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(columns + 8 * u),
                    _mm_packs_epi32(rounded[0], rounded[1]));
  }
  for (int k = 0; k < 64; ++k) dataUnit[k] = columns[ColumnwiseZigzagOrder[k]];
}

// The block transform in floats, eight lanes where doubles take four: AvxBlock's bits wherever
// the floats can tell the rounding (FloatCoefficients). Returns false, having written nothing,
// where they cannot.
__attribute__((always_inline)) inline bool AvxFloatBlock(const std::uint8_t* samples,
                                                         std::size_t stride,
                                                         const ForwardDctTable& table,
                                                         std::int16_t* dataUnit) {
  __m256i rounded[8];
  __m128i exactRounded;
  if (!FloatCoefficients<false>(samples, stride, table.floatQuantization, rounded, &exactRounded)) {
    return false;
  }
  alignas(16) std::int16_t columns[64];  // index 8 * u + v
  for (int u = 0; u < 8; ++u) {
    _mm_store_si128(reinterpret_cast<__m128i*>(columns + 8 * u),
                    _mm_packs_epi32(_mm256_castsi256_si128(rounded[u]),
                                    _mm256_extractf128_si256(rounded[u], 1)));
  }
  // The exact outputs, natural indices 0, 4, 32 and 36, column by column.
  alignas(16) std::int32_t exactValues[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(exactValues), exactRounded);
  for (int k = 0; k < 4; ++k) {
    const int natural = kExactOutputs[k];
    columns[natural % 8 * 8 + natural / 8] = static_cast<std::int16_t>(exactValues[k]);
  }
  for (int k = 0; k < 64; ++k) dataUnit[k] = columns[ColumnwiseZigzagOrder[k]];
  return true;
}

}  // namespace

void Avx(const std::uint8_t* samples, std::size_t stride, const ForwardDctTable& table,
         std::int16_t* dataUnit) {
  TransformBlockFloatsFirst<AvxFloatBlock, AvxBlock>(samples, stride, table, dataUnit);
}

void AvxRow(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
            const ForwardDctTable& table, std::int16_t* dataUnits) {
  TransformRowFloatsFirst<AvxFloatBlock, AvxBlock>(samples, stride, count, table, dataUnits);
}

}  // namespace forward_dct_paths
}  // namespace Quorvante

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

// The forward transform with AVX-512: a whole row (then a whole column) of doubles per register,
// the same operations in the same order lane by lane, so the same bits as the SSE2 version.
// Where the table allows, a block is first transformed in floats, twice the lanes a cycle; its
// result is kept only where the rounding bounds show it to be the double transform's.
// Compiled for AVX-512 by the pragmas below, after the headers that other files share;
// ForwardDct calls it only where UseAvx512 allows.
#include <immintrin.h>

#include <array>
#include <cstdint>

#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/JPEGsource/jpgforwarddct.h"
#include "Graphics/JPEGsource/jpgzigzag.h"

#if QUORVANTE_AVX_PATHS

// Every function from here to the end of the AVX-512 section is compiled for it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw")
// GCC's AVX-512 intrinsics start from a deliberately undefined register, which its own
// uninitialized-value warning then reports inside the system headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "Graphics/JPEGsource/jpgdctbutterfly.h"
#include "Graphics/JPEGsource/jpgdctfloat8.h"

namespace Quorvante {
namespace forward_dct_paths {

namespace {

// The coefficients leave the transform as two registers of 16-bit elements, each packed from
// two registers of 32-bit ones that hold two columns each (rows 0-3 and 4-7 of one column,
// then of the next); the first register takes columns 0 to 3, the second 4 to 7. Packing works
// within 128-bit lanes: lane l of a register gets lane l of its first source, then lane l of
// its second. Entry k is where the k-th coefficient of the zigzag sequence lies, as a
// two-register permutation index.
constexpr std::array<std::uint16_t, 64> kPackedZigzag = [] {
  std::array<std::uint16_t, 64> order{};
  for (int k = 0; k < 64; ++k) {
    const int u = ZigzagOrder[k] % 8;  // the column
    const int v = ZigzagOrder[k] / 8;  // the row
    const int c = u % 4;               // the column within its register
    const int lane = c % 2 * 2 + v / 4;
    const int element = c / 2 * 4 + v % 4;
    order[k] = static_cast<std::uint16_t>(u / 4 * 32 + lane * 8 + element);
  }
  return order;
}();

// Rows r[0] to r[7] of an 8 x 8 block of doubles become its columns.
inline void Transpose8(const __m512d* r, __m512d* columns) {
  __m512d t[8];  // pairs of rows interleaved: t[2i] even elements, t[2i + 1] odd ones
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm512_unpacklo_pd(r[2 * i], r[2 * i + 1]);
    t[2 * i + 1] = _mm512_unpackhi_pd(r[2 * i], r[2 * i + 1]);
  }
  __m512d u[8];  // four rows: elements {0, 4}, {2, 6}, {1, 5}, {3, 7} of rows 0-3, then 4-7
  for (int half = 0; half < 2; ++half) {
    const __m512d* p = t + 4 * half;
    u[4 * half + 0] = _mm512_shuffle_f64x2(p[0], p[2], 0x88);
    u[4 * half + 1] = _mm512_shuffle_f64x2(p[0], p[2], 0xDD);
    u[4 * half + 2] = _mm512_shuffle_f64x2(p[1], p[3], 0x88);
    u[4 * half + 3] = _mm512_shuffle_f64x2(p[1], p[3], 0xDD);
  }
  columns[0] = _mm512_shuffle_f64x2(u[0], u[4], 0x88);
  columns[4] = _mm512_shuffle_f64x2(u[0], u[4], 0xDD);
  columns[2] = _mm512_shuffle_f64x2(u[1], u[5], 0x88);
  columns[6] = _mm512_shuffle_f64x2(u[1], u[5], 0xDD);
  columns[1] = _mm512_shuffle_f64x2(u[2], u[6], 0x88);
  columns[5] = _mm512_shuffle_f64x2(u[2], u[6], 0xDD);
  columns[3] = _mm512_shuffle_f64x2(u[3], u[7], 0x88);
  columns[7] = _mm512_shuffle_f64x2(u[3], u[7], 0xDD);
}

// The 64 quotients, rounded, column u as 32-bit lanes v of columns[u], to dataUnit in zigzag
// order. Every quotient fits 16 bits (its magnitude is at most 2048), so packing with
// saturation keeps the low 16 bits.
inline void StoreZigzag(const __m256i* columns, std::int16_t* dataUnit) {
  __m512i columnPairs[4];  // columns 2p and 2p + 1
  for (int p = 0; p < 4; ++p) {
    columnPairs[p] =
        _mm512_inserti64x4(_mm512_castsi256_si512(columns[2 * p]), columns[2 * p + 1], 1);
  }
  // Into zigzag order by one permutation of the two packed registers per half.
  const __m512i low = _mm512_packs_epi32(columnPairs[0], columnPairs[1]);
  const __m512i high = _mm512_packs_epi32(columnPairs[2], columnPairs[3]);
  for (int part = 0; part < 2; ++part) {
    const __m512i order = _mm512_loadu_si512(kPackedZigzag.data() + 32 * part);
    _mm512_storeu_si512(dataUnit + 32 * part, _mm512_permutex2var_epi16(low, order, high));
  }
}

// Quotients rounded half away from zero: truncated after adding a half of their sign.
inline __m256i RoundedAway(__m512d w) {
  const __m512i signBit = _mm512_set1_epi64(INT64_MIN);
  const __m512i half = _mm512_castpd_si512(_mm512_set1_pd(0.5));
  // (w & signBit) | half in one operation: 0.5 with w's sign.
  const __m512d away =
      _mm512_castsi512_pd(_mm512_ternarylogic_epi64(_mm512_castpd_si512(w), signBit, half, 0xEA));
  return _mm512_cvttpd_epi32(_mm512_add_pd(w, away));
}

// The block transform in doubles.
__attribute__((always_inline)) inline void DoubleBlock(const std::uint8_t* samples,
                                                       std::size_t stride,
                                                       const ForwardDctTable& table,
                                                       std::int16_t* dataUnit) {
  __m128i exact[8];
  ColumnPassIntegers(samples, stride, exact);
  __m512d in[8];  // each vector as eight doubles, one per column
  for (int i = 0; i < 8; ++i) in[i] = _mm512_cvtepi32_pd(_mm256_cvtepi16_epi32(exact[i]));
  __m512d t[8];  // t[v]: row v of the column pass output
  ButterflyRest(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], t, 1);

  __m512d e[8];  // e[x]: element x of every row
  Transpose8(t, e);
  __m512d r[8];  // r[u]: output u of every row, that is column u of the coefficients
  Butterfly(e[0] + e[7], e[1] + e[6], e[2] + e[5], e[3] + e[4], e[0] - e[7], e[1] - e[6],
            e[2] - e[5], e[3] - e[4], r, 1);

  // Column u meets the reciprocals stored column by column.
  const double* reciprocals = table.columnwiseReciprocals;
  __m256i rounded[8];
  for (int u = 0; u < 8; ++u) {
    rounded[u] = RoundedAway(_mm512_mul_pd(r[u], _mm512_loadu_pd(reciprocals + 8 * u)));
  }
  StoreZigzag(rounded, dataUnit);
}

// The block transform in floats, twice as many lanes a cycle as doubles. It gives the double
// transform's bits wherever every float quotient lies within its limit of the nearest integer
// (BuildFloatQuantization): then both round to that integer. Returns false, having written
// nothing, where one does not.
__attribute__((always_inline)) inline bool FloatBlock(const std::uint8_t* samples,
                                                      std::size_t stride,
                                                      const ForwardDctTable& table,
                                                      std::int16_t* dataUnit) {
  __m256i rounded[8];
  __m128i exactRounded;
  if (!FloatCoefficients<true>(samples, stride, table.floatQuantization, rounded, &exactRounded)) {
    return false;
  }
  // The exact outputs into lanes 0 and 4 of columns 0 and 4: column 0's are entries 0 and 2,
  // column 4's 1 and 3.
  const __m256i spread = _mm256_castsi128_si256(exactRounded);
  rounded[0] = _mm256_blend_epi32(
      rounded[0], _mm256_permutevar8x32_epi32(spread, _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2)),
      0x11);
  rounded[4] = _mm256_blend_epi32(
      rounded[4], _mm256_permutevar8x32_epi32(spread, _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3)),
      0x11);
  StoreZigzag(rounded, dataUnit);
  return true;
}

}  // namespace

void Avx512(const std::uint8_t* samples, std::size_t stride, const ForwardDctTable& table,
            std::int16_t* dataUnit) {
  TransformBlockFloatsFirst<FloatBlock, DoubleBlock>(samples, stride, table, dataUnit);
}

void Avx512Row(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
               const ForwardDctTable& table, std::int16_t* dataUnits) {
  TransformRowFloatsFirst<FloatBlock, DoubleBlock>(samples, stride, count, table, dataUnits);
}

}  // namespace forward_dct_paths
}  // namespace Quorvante

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#endif

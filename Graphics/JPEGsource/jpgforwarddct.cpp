#include "Graphics/JPEGsource/jpgforwarddct.h"

#include <emmintrin.h>

#include "Graphics/JPEGsource/jpgdctbutterfly.h"
#include "Graphics/JPEGsource/jpgzigzag.h"
#include "Graphics/graphicsexceptions.h"

namespace Quorvante {

// 1 / (8 * a(u) * a(v)) with a(0) = 1 and a(k) = sqrt(2) * cos(k * pi / 16), each the double
// nearest to the exact value. Stored rather than computed so that no C library's cos can move
// a coefficient, and exact where the value is: 1/8 wherever u and v are 0 or 4, so that a
// quotient of exactly k + 1/2 there rounds away from zero as it should. Evaluating the formula
// in doubles instead lands up to 6 units in the last place away.
// clang-format off
const double ForwardDctConstants::Scale[64] = {
    0x1.0000000000000p-3, 0x1.7121a5527fe8bp-4, 0x1.87de2a6aea963p-4, 0x1.b36b92c91e7cfp-4,
    0x1.0000000000000p-3, 0x1.45d3819f43820p-3, 0x1.d906bcf328d46p-3, 0x1.cfefefc82ff2ap-2,
    0x1.7121a5527fe8bp-4, 0x1.0a210181ef62ap-4, 0x1.1a855dec071b5p-4, 0x1.39eba4513c3efp-4,
    0x1.7121a5527fe8bp-4, 0x1.d5d0b08498ed7p-4, 0x1.550870d950be0p-3, 0x1.4e7ae9144f0fcp-2,
    0x1.87de2a6aea963p-4, 0x1.1a855dec071b5p-4, 0x1.2bec333018867p-4, 0x1.4d41964ffbcc7p-4,
    0x1.87de2a6aea963p-4, 0x1.f2c0ce616fa26p-4, 0x1.6a09e667f3bcdp-3, 0x1.63150b15e8536p-2,
    0x1.b36b92c91e7cfp-4, 0x1.39eba4513c3efp-4, 0x1.4d41964ffbcc7p-4, 0x1.724b6105c2f32p-4,
    0x1.b36b92c91e7cfp-4, 0x1.1517a7bdb3895p-3, 0x1.92469c0dcf32dp-3, 0x1.8a8bd3ded9c4ap-2,
    0x1.0000000000000p-3, 0x1.7121a5527fe8bp-4, 0x1.87de2a6aea963p-4, 0x1.b36b92c91e7cfp-4,
    0x1.0000000000000p-3, 0x1.45d3819f43820p-3, 0x1.d906bcf328d46p-3, 0x1.cfefefc82ff2ap-2,
    0x1.45d3819f43820p-3, 0x1.d5d0b08498ed7p-4, 0x1.f2c0ce616fa26p-4, 0x1.1517a7bdb3895p-3,
    0x1.45d3819f43820p-3, 0x1.9eb2b5dd4f935p-3, 0x1.2d062ef88e319p-2, 0x1.273d748a2787ep-1,
    0x1.d906bcf328d46p-3, 0x1.550870d950be0p-3, 0x1.6a09e667f3bcdp-3, 0x1.92469c0dcf32dp-3,
    0x1.d906bcf328d46p-3, 0x1.2d062ef88e319p-2, 0x1.b504f333f9de6p-2, 0x1.ac9f440aaf0f3p-1,
    0x1.cfefefc82ff2ap-2, 0x1.4e7ae9144f0fcp-2, 0x1.63150b15e8536p-2, 0x1.8a8bd3ded9c4ap-2,
    0x1.cfefefc82ff2ap-2, 0x1.273d748a2787ep-1, 0x1.ac9f440aaf0f3p-1, 0x1.a462e31bdae84p+0,
};
// clang-format on

ForwardDctTable BuildForwardDctTable(const std::uint16_t (&values)[64]) {
  // A zero value would make the transform convert an infinity to an integer.
  for (int i = 0; i < 64; ++i) QUORVANTE_ASSERT(values[i] != 0, "jpeg\\jpgforwarddct");
  ForwardDctTable table;
  for (int i = 0; i < 64; ++i)
    table.scaledReciprocals[i] = ForwardDctConstants::Scale[i] / values[i];
  for (int i = 0; i < 64; ++i) {
    table.columnwiseReciprocals[i % 8 * 8 + i / 8] = table.scaledReciprocals[i];
  }
  table.floatQuantization = BuildFloatQuantization(table.scaledReciprocals);
  return table;
}

namespace forward_dct_paths {

namespace {

// The version's block transform, inlined into its row loop. Two columns (or rows) per
// register. Column pass: lane pair p holds columns 2p and 2p + 1. Row pass: lane pair q holds
// rows 2q and 2q + 1.
__attribute__((always_inline)) inline void Sse2Block(const std::uint8_t* samples,
                                                     std::size_t stride,
                                                     const ForwardDctTable& table,
                                                     std::int16_t* dataUnit) {
  __m128i exact[8];
  ColumnPassIntegers(samples, stride, exact);
  // Each 16-bit vector as four pairs of doubles: in[i][p] = columns 2p, 2p + 1.
  __m128d in[8][4];
  for (int i = 0; i < 8; ++i) {
    const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(exact[i], exact[i]), 16);
    const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(exact[i], exact[i]), 16);
    in[i][0] = _mm_cvtepi32_pd(low);
    in[i][1] = _mm_cvtepi32_pd(_mm_shuffle_epi32(low, 0x0E));
    in[i][2] = _mm_cvtepi32_pd(high);
    in[i][3] = _mm_cvtepi32_pd(_mm_shuffle_epi32(high, 0x0E));
  }
  __m128d t[8][4];  // t[v][p]: row v of the column pass output, columns 2p and 2p + 1
  for (int p = 0; p < 4; ++p)
    ButterflyRest(in[0][p], in[1][p], in[2][p], in[3][p], in[4][p], in[5][p], in[6][p], in[7][p],
                  &t[0][p], 4);

  __m128d r[8][4];  // r[u][q]: output u of rows 2q and 2q + 1
  for (int q = 0; q < 4; ++q) {
    __m128d e[8];  // e[x]: element x of rows 2q and 2q + 1
    for (int p = 0; p < 4; ++p) {
      e[2 * p] = _mm_unpacklo_pd(t[2 * q][p], t[2 * q + 1][p]);
      e[2 * p + 1] = _mm_unpackhi_pd(t[2 * q][p], t[2 * q + 1][p]);
    }
    Butterfly(e[0] + e[7], e[1] + e[6], e[2] + e[5], e[3] + e[4], e[0] - e[7], e[1] - e[6],
              e[2] - e[5], e[3] - e[4], &r[0][q], 4);
  }

  // Back to rows: row v, columns 2k and 2k + 1, meet the reciprocals in natural order. Every
  // quotient fits 16 bits (its magnitude is at most 2048), so packing with saturation keeps
  // the low 16 bits.
  const double* reciprocals = table.scaledReciprocals;
  const __m128d signBit = _mm_set1_pd(-0.0);
  const __m128d half = _mm_set1_pd(0.5);
  alignas(16) std::int16_t natural[64];
  for (int v = 0; v < 8; ++v) {
    const int q = v / 2;
    __m128i rounded[4];
    for (int k = 0; k < 4; ++k) {
      const __m128d pair = v % 2 == 0 ? _mm_unpacklo_pd(r[2 * k][q], r[2 * k + 1][q])
                                      : _mm_unpackhi_pd(r[2 * k][q], r[2 * k + 1][q]);
      const __m128d w = _mm_mul_pd(pair, _mm_loadu_pd(reciprocals + 8 * v + 2 * k));
      const __m128d away = _mm_or_pd(_mm_and_pd(w, signBit), half);
      rounded[k] = _mm_cvttpd_epi32(_mm_add_pd(w, away));
    }
    const __m128i row = _mm_packs_epi32(_mm_unpacklo_epi64(rounded[0], rounded[1]),
                                        _mm_unpacklo_epi64(rounded[2], rounded[3]));
    _mm_store_si128(reinterpret_cast<__m128i*>(natural + 8 * v), row);
  }
  for (int k = 0; k < 64; ++k) dataUnit[k] = natural[ZigzagOrder[k]];
}

// The block transform in floats, four to a register where doubles go two, as
// FloatQuantization allows: it gives Sse2Block's bits wherever every float quotient lies within
// its limit of the nearest integer. Returns false, having written nothing, where one does not.
// Column pass: in[i][h] holds columns 4h to 4h + 3. Row pass: r[u][q] holds output u of rows
// 4q to 4q + 3.
__attribute__((always_inline)) inline bool Sse2FloatBlock(const std::uint8_t* samples,
                                                          std::size_t stride,
                                                          const ForwardDctTable& table,
                                                          std::int16_t* dataUnit) {
  __m128i exact[8];
  ColumnPassIntegers(samples, stride, exact);
  __m128 in[8][2];
  for (int i = 0; i < 8; ++i) {
    in[i][0] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(exact[i], exact[i]), 16));
    in[i][1] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(exact[i], exact[i]), 16));
  }
  __m128 t[8][2];  // t[v][h]: row v of the column pass output, columns 4h to 4h + 3
  for (int h = 0; h < 2; ++h) {
    ButterflyRest(in[0][h], in[1][h], in[2][h], in[3][h], in[4][h], in[5][h], in[6][h], in[7][h],
                  &t[0][h], 2);
  }
  __m128 r[8][2];
  for (int q = 0; q < 2; ++q) {
    __m128 e[8];  // e[x]: element x of rows 4q to 4q + 3
    for (int h = 0; h < 2; ++h) {
      __m128 rows[4] = {t[4 * q][h], t[4 * q + 1][h], t[4 * q + 2][h], t[4 * q + 3][h]};
      _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
      for (int k = 0; k < 4; ++k) e[4 * h + k] = rows[k];
    }
    Butterfly(e[0] + e[7], e[1] + e[6], e[2] + e[5], e[3] + e[4], e[0] - e[7], e[1] - e[6],
              e[2] - e[5], e[3] - e[4], &r[0][q], 2);
  }

  // Rounded by the conversion, to nearest in the default rounding mode; the distance from that
  // integer is exact, and one of a half or more (another mode's integer) sends the block back.
  const FloatQuantization& quantization = table.floatQuantization;
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(INT32_MAX));
  __m128 tooNear = _mm_setzero_ps();
  alignas(16) std::int16_t columns[64];  // index 8 * u + v
  for (int u = 0; u < 8; ++u) {
    __m128i rounded[2];
    for (int q = 0; q < 2; ++q) {
      const int at = 8 * u + 4 * q;
      const __m128 w = _mm_mul_ps(r[u][q], _mm_loadu_ps(quantization.reciprocals + at));
      rounded[q] = _mm_cvtps_epi32(w);
      const __m128 distance = _mm_and_ps(_mm_sub_ps(w, _mm_cvtepi32_ps(rounded[q])), magnitude);
      tooNear = _mm_or_ps(tooNear, _mm_cmpnlt_ps(distance, _mm_loadu_ps(quantization.limits + at)));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(columns + 8 * u),
                    _mm_packs_epi32(rounded[0], rounded[1]));
  }
  if (_mm_movemask_ps(tooNear) != 0) return false;

  // The exact outputs, rows 0 and 4 of columns 0 and 4, in doubles as Sse2Block rounds them.
  const __m128d signBit = _mm_set1_pd(-0.0);
  const __m128d half = _mm_set1_pd(0.5);
  for (int q = 0; q < 2; ++q) {
    // Row 4q of columns 0 and 4: kExactOutputs 2q and 2q + 1.
    const __m128d w = _mm_mul_pd(_mm_cvtps_pd(_mm_unpacklo_ps(r[0][q], r[4][q])),
                                 _mm_loadu_pd(quantization.exactReciprocals + 2 * q));
    const __m128i rounded =
        _mm_cvttpd_epi32(_mm_add_pd(w, _mm_or_pd(_mm_and_pd(w, signBit), half)));
    columns[4 * q] = static_cast<std::int16_t>(_mm_cvtsi128_si32(rounded));
    columns[32 + 4 * q] = static_cast<std::int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(rounded, 4)));
  }
  for (int k = 0; k < 64; ++k) dataUnit[k] = columns[ColumnwiseZigzagOrder[k]];
  return true;
}

}  // namespace

void Sse2(const std::uint8_t* samples, std::size_t stride, const ForwardDctTable& table,
          std::int16_t* dataUnit) {
  TransformBlockFloatsFirst<Sse2FloatBlock, Sse2Block>(samples, stride, table, dataUnit);
}

void Sse2Row(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
             const ForwardDctTable& table, std::int16_t* dataUnits) {
  TransformRowFloatsFirst<Sse2FloatBlock, Sse2Block>(samples, stride, count, table, dataUnits);
}

}  // namespace forward_dct_paths

std::int16_t ForwardDctDc(const std::uint8_t* samples, std::size_t stride,
                          const ForwardDctTable& table) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  for (int k = 0; k < 8; ++k) {
    const __m128i row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + stride * k));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(row, zero));
  }
  return QuantizedDc(_mm_cvtsi128_si32(sums) - 64 * 128, table);
}

void ForwardDct(const std::uint8_t* samples, std::size_t stride, const ForwardDctTable& table,
                std::int16_t* dataUnit) {
  if (IsFlat(samples, stride)) {
    FlatUnit(samples[0], table, dataUnit);
    return;
  }
#if QUORVANTE_AVX_PATHS
  static const auto transform = UseAvx512() ? forward_dct_paths::Avx512
                                : UseAvx()  ? forward_dct_paths::Avx
                                            : forward_dct_paths::Sse2;
  transform(samples, stride, table, dataUnit);
#else
  forward_dct_paths::Sse2(samples, stride, table, dataUnit);
#endif
}

void ForwardDctRow(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
                   const ForwardDctTable& table, std::int16_t* dataUnits) {
#if QUORVANTE_AVX_PATHS
  static const auto transformRow = UseAvx512() ? forward_dct_paths::Avx512Row
                                   : UseAvx()  ? forward_dct_paths::AvxRow
                                               : forward_dct_paths::Sse2Row;
  transformRow(samples, stride, count, table, dataUnits);
#else
  forward_dct_paths::Sse2Row(samples, stride, count, table, dataUnits);
#endif
}

}  // namespace Quorvante

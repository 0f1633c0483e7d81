#include "Graphics/JPEGsource/jpgforwarddct.h"

#include <emmintrin.h>

#include "Graphics/JPEGsource/jpgdctbutterfly.h"
#include "Graphics/JPEGsource/jpgquantizationtable.h"
#include "Graphics/JPEGsource/jpgzigzag.h"

namespace Quorvante {

namespace forward_dct_paths {

namespace {

// The version's block transform, inlined into its row loop. Two columns (or rows) per
// register. Column pass: lane pair p holds columns 2p and 2p + 1. Row pass: lane pair q holds
// rows 2q and 2q + 1.
__attribute__((always_inline)) inline void Sse2Block(const std::uint8_t* samples,
                                                     std::size_t stride,
                                                     const JpegQuantizationTable& quantizationTable,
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
  const double* reciprocals = quantizationTable.scaledReciprocals;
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

}  // namespace

void Sse2(const std::uint8_t* samples, std::size_t stride,
          const JpegQuantizationTable& quantizationTable, std::int16_t* dataUnit) {
  Sse2Block(samples, stride, quantizationTable, dataUnit);
}

void Sse2Row(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
             const JpegQuantizationTable& quantizationTable, std::int16_t* dataUnits) {
  TransformRow<Sse2Block>(samples, stride, count, quantizationTable, dataUnits);
}

}  // namespace forward_dct_paths

std::int16_t ForwardDctDc(const std::uint8_t* samples, std::size_t stride,
                          const JpegQuantizationTable& quantizationTable) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  for (int k = 0; k < 8; ++k) {
    const __m128i row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + stride * k));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(row, zero));
  }
  return QuantizedDc(_mm_cvtsi128_si32(sums) - 64 * 128, quantizationTable);
}

void ForwardDct(const std::uint8_t* samples, std::size_t stride,
                const JpegQuantizationTable& quantizationTable, std::int16_t* dataUnit) {
  if (IsFlat(samples, stride)) {
    FlatUnit(samples[0], quantizationTable, dataUnit);
    return;
  }
#if QUORVANTE_AVX_PATHS
  static const auto transform = UseAvx512() ? forward_dct_paths::Avx512
                                : UseAvx()  ? forward_dct_paths::Avx
                                            : forward_dct_paths::Sse2;
  transform(samples, stride, quantizationTable, dataUnit);
#else
  forward_dct_paths::Sse2(samples, stride, quantizationTable, dataUnit);
#endif
}

void ForwardDctRow(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
                   const JpegQuantizationTable& quantizationTable, std::int16_t* dataUnits) {
#if QUORVANTE_AVX_PATHS
  static const auto transformRow = UseAvx512() ? forward_dct_paths::Avx512Row
                                   : UseAvx()  ? forward_dct_paths::AvxRow
                                               : forward_dct_paths::Sse2Row;
  transformRow(samples, stride, count, quantizationTable, dataUnits);
#else
  forward_dct_paths::Sse2Row(samples, stride, count, quantizationTable, dataUnits);
#endif
}

}  // namespace Quorvante

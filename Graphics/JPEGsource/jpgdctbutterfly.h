// The parts of the forward transform that its SSE2, AVX and AVX-512 versions share: the
// column pass's integer part, the eight-point butterfly, and the loop over a row of blocks with
// its short way for flat ones.
// It lives in an unnamed namespace on purpose: each file that includes it compiles its own
// copy for that file's instruction set, and no copy is shared between them.
#ifndef QUORVANTE_JPGDCTBUTTERFLY_H
#define QUORVANTE_JPGDCTBUTTERFLY_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Graphics/JPEGsource/jpgforwarddct.h"

namespace Quorvante {
namespace {

// The column pass as far as it stays in integers, on 16-bit vectors of the block's rows
// (stride bytes apart), so that only what the multiplications need becomes doubles. The sums of
// mirrored rows (0 + 7, 1 + 6, 2 + 5, 3 + 4, each with the level shift of its two samples taken
// off) and their differences are combined as ButterflyRest's inputs, in its order; their
// magnitudes stay under 1024, and doubles would hold the same values exactly.
inline void ColumnPassIntegers(const std::uint8_t* samples, std::size_t stride, __m128i* exact) {
  const __m128i zero = _mm_setzero_si128();
  __m128i x[8];  // row k as eight 16-bit samples
  for (int k = 0; k < 8; ++k) {
    x[k] = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + stride * k)), zero);
  }
  const __m128i shift = _mm_set1_epi16(256);
  const __m128i s07 = _mm_sub_epi16(_mm_add_epi16(x[0], x[7]), shift);
  const __m128i s16 = _mm_sub_epi16(_mm_add_epi16(x[1], x[6]), shift);
  const __m128i s25 = _mm_sub_epi16(_mm_add_epi16(x[2], x[5]), shift);
  const __m128i s34 = _mm_sub_epi16(_mm_add_epi16(x[3], x[4]), shift);
  const __m128i d07 = _mm_sub_epi16(x[0], x[7]);
  const __m128i d16 = _mm_sub_epi16(x[1], x[6]);
  const __m128i d25 = _mm_sub_epi16(x[2], x[5]);
  const __m128i d34 = _mm_sub_epi16(x[3], x[4]);
  const __m128i e0 = _mm_add_epi16(s07, s34);
  const __m128i e1 = _mm_add_epi16(s16, s25);
  const __m128i e2 = _mm_sub_epi16(s16, s25);
  const __m128i e3 = _mm_sub_epi16(s07, s34);
  const __m128i o0 = _mm_add_epi16(d34, d25);
  const __m128i o2 = _mm_add_epi16(d16, d07);
  exact[0] = _mm_add_epi16(e0, e1);
  exact[1] = _mm_sub_epi16(e0, e1);
  exact[2] = _mm_add_epi16(e2, e3);
  exact[3] = e3;
  exact[4] = _mm_add_epi16(o0, o2);
  exact[5] = o2;
  exact[6] = _mm_add_epi16(d25, d16);  // o1
  exact[7] = d07;
}

// The constant c in every lane of T, rounded to T's lane type; a class (the rounding bounds'
// arithmetic) makes it with its own Constant.
template <class T>
inline T VectorOf(double c) {
  if constexpr (std::is_class_v<T>) {
    return T::Constant(c);
  } else {
    using Lane = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<T>()[0])>>;
    return T{} + static_cast<Lane>(c);
  }
}

// The butterfly from the point where it starts to multiply: 5 multiplications. Its inputs are
// the even part's outputs 0 and 4 (e0 + e1, e0 - e1), e2 + e3 and e3, then the odd part's
// o0 + o2, o2, o1 and d07, in Butterfly's names. T is a vector of doubles, which gets the IEEE
// operations of a double lane by lane. Every operation is rounded to double in the order
// written (contraction is off in the build), so every vector width gives the same bits. (A
// vector of floats gives an approximation whose error the rounding bounds know.)
template <class T>
inline void ButterflyRest(T even0, T even4, T e23, T e3, T o02, T o2, T o1, T d07, T* out,
                          int stride) {
  const T c4 = VectorOf<T>(ForwardDctConstants::C4);
  const T k2 = VectorOf<T>(ForwardDctConstants::K2);
  const T k6 = VectorOf<T>(ForwardDctConstants::K6);
  out[0 * stride] = even0;
  out[4 * stride] = even4;
  const T z = c4 * e23;
  out[2 * stride] = z + e3;
  out[6 * stride] = e3 - z;

  const T a = c4 * o02;
  const T b = c4 * o1;
  const T p = a + o2;
  const T m = a - o2;
  const T q1 = b + d07;
  const T q2 = d07 - b;
  const T k2p = k2 * p;  // each used twice
  const T k6m = k6 * m;
  out[1 * stride] = k2p + q1;
  out[7 * stride] = q1 - k2p;
  out[5 * stride] = q2 + k6m;
  out[3 * stride] = q2 - k6m;
}

// The whole butterfly on sums and differences already formed.
template <class T>
inline void Butterfly(T s07, T s16, T s25, T s34, T d07, T d16, T d25, T d34, T* out, int stride) {
  const T e0 = s07 + s34;
  const T e1 = s16 + s25;
  const T e2 = s16 - s25;
  const T e3 = s07 - s34;
  const T o0 = d34 + d25;
  const T o2 = d16 + d07;
  ButterflyRest(e0 + e1, e0 - e1, e2 + e3, e3, o0 + o2, o2, d25 + d16, d07, out, stride);
}

// The DC coefficient of a block whose level-shifted samples sum to sum, rounded as the
// transform rounds it: half away from zero, then truncated.
inline std::int16_t QuantizedDc(int sum, const ForwardDctTable& table) {
  const double w = sum * table.scaledReciprocals[0];
  return static_cast<std::int16_t>(static_cast<std::int32_t>(w + (w < 0 ? -0.5 : 0.5)));
}

// True when the 64 samples are all alike.
inline bool IsFlat(const std::uint8_t* samples, std::size_t stride) {
  const __m128i first = _mm_set1_epi8(static_cast<char>(samples[0]));
  __m128i same = _mm_set1_epi8(-1);
  for (int k = 0; k < 8; k += 2) {
    const __m128i rows = _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + stride * k)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + stride * (k + 1))));
    same = _mm_and_si128(same, _mm_cmpeq_epi8(rows, first));
  }
  return _mm_movemask_epi8(same) == 0xFFFF;
}

// A flat block, common in drawings, transforms to its DC term alone: every other output of the
// factorised transform is built from differences of equal values, exactly 0.
inline void FlatUnit(std::uint8_t level, const ForwardDctTable& table, std::int16_t* dataUnit) {
  dataUnit[0] = QuantizedDc(64 * (level - 128), table);
  std::memset(dataUnit + 1, 0, 63 * sizeof(std::int16_t));
}

// A block transform of one version, as ForwardDct's.
using BlockTransform = void (*)(const std::uint8_t*, std::size_t, const ForwardDctTable&,
                                std::int16_t*);

// ForwardDctRow with the block transform Transform, which the including file compiles inline
// for its own instruction set.
template <BlockTransform Transform>
inline void TransformRow(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
                         const ForwardDctTable& table, std::int16_t* dataUnits) {
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::uint8_t* block = samples + std::size_t{8} * j;
    std::int16_t* unit = dataUnits + std::size_t{64} * j;
    if (IsFlat(block, stride)) {
      FlatUnit(block[0], table, unit);
    } else {
      Transform(block, stride, table, unit);
    }
  }
}

// A block transform in floats that declines (returning false, having written nothing) where
// floats cannot tell the rounding of the double transform.
using FloatBlockTransform = bool (*)(const std::uint8_t*, std::size_t, const ForwardDctTable&,
                                     std::int16_t*);

// A version's block transform: in floats, or in doubles where floats decline.
template <FloatBlockTransform Float, BlockTransform Double>
__attribute__((always_inline)) inline void FloatOrDoubleBlock(const std::uint8_t* samples,
                                                              std::size_t stride,
                                                              const ForwardDctTable& table,
                                                              std::int16_t* dataUnit) {
  if (!Float(samples, stride, table, dataUnit)) {
    Double(samples, stride, table, dataUnit);
  }
}

// ForwardDct and ForwardDctRow of a version: floats are tried first only with tables whose
// blocks seldom fall back to doubles (fine quantization gives quotients too large for floats
// to round surely).
template <FloatBlockTransform Float, BlockTransform Double>
inline void TransformBlockFloatsFirst(const std::uint8_t* samples, std::size_t stride,
                                      const ForwardDctTable& table, std::int16_t* dataUnit) {
  if (table.floatQuantization.pays) {
    FloatOrDoubleBlock<Float, Double>(samples, stride, table, dataUnit);
  } else {
    Double(samples, stride, table, dataUnit);
  }
}
template <FloatBlockTransform Float, BlockTransform Double>
inline void TransformRowFloatsFirst(const std::uint8_t* samples, std::size_t stride,
                                    std::uint32_t count, const ForwardDctTable& table,
                                    std::int16_t* dataUnits) {
  if (table.floatQuantization.pays) {
    TransformRow<FloatOrDoubleBlock<Float, Double>>(samples, stride, count, table, dataUnits);
  } else {
    TransformRow<Double>(samples, stride, count, table, dataUnits);
  }
}

}  // namespace
}  // namespace Quorvante

#endif

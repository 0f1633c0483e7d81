// The parts of the forward transform that its SSE2, AVX and AVX-512 versions share: the sums
// and differences of a block's mirrored rows, and the eight-point butterfly.
// It lives in an unnamed namespace on purpose: each file that includes it compiles its own
// copy for that file's instruction set, and no copy is shared between them.
#ifndef QUORVANTE_JPGDCTBUTTERFLY_H
#define QUORVANTE_JPGDCTBUTTERFLY_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "Graphics/JPEGsource/jpgforwarddct.h"

namespace Quorvante {
namespace {

// The block's rows (stride bytes apart) as 16-bit vectors of the column pass's inputs: the
// sums of rows 0 + 7, 1 + 6, 2 + 5 and 3 + 4, each with the level shift of its two samples of
// 128 taken off in integers, then the differences 0 - 7, 1 - 6, 2 - 5 and 3 - 4.
inline void MirroredRowSums(const std::uint8_t* samples, std::size_t stride, __m128i* sums) {
  const __m128i zero = _mm_setzero_si128();
  __m128i x[8];  // row k as eight 16-bit samples
  for (int k = 0; k < 8; ++k) {
    x[k] = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + stride * k)), zero);
  }
  const __m128i shift = _mm_set1_epi16(256);
  for (int k = 0; k < 4; ++k) {
    sums[k] = _mm_sub_epi16(_mm_add_epi16(x[k], x[7 - k]), shift);
    sums[4 + k] = _mm_sub_epi16(x[k], x[7 - k]);
  }
}

// The butterfly on sums and differences already formed: 5 multiplications. T is a vector of
// doubles, which gets the IEEE operations of a double lane by lane. Every operation is rounded
// to double in the order written (contraction is off in the build), so every vector width
// gives the same bits.
template <class T>
inline void Butterfly(T s07, T s16, T s25, T s34, T d07, T d16, T d25, T d34, T* out, int stride) {
  const T c4 = T{} + ForwardDctConstants::C4;
  const T k2 = T{} + ForwardDctConstants::K2;
  const T k6 = T{} + ForwardDctConstants::K6;
  const T e0 = s07 + s34;
  const T e1 = s16 + s25;
  const T e2 = s16 - s25;
  const T e3 = s07 - s34;
  out[0 * stride] = e0 + e1;
  out[4 * stride] = e0 - e1;
  const T z = c4 * (e2 + e3);
  out[2 * stride] = z + e3;
  out[6 * stride] = e3 - z;

  const T o0 = d34 + d25;
  const T o1 = d25 + d16;
  const T o2 = d16 + d07;
  const T a = c4 * (o0 + o2);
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

}  // namespace
}  // namespace Quorvante

#endif

// The AC pieces of a sequential data unit made 32 coefficients at a time with AVX-512: the
// non-zero coefficients' sizes and appended bits side by side, then their positions and words
// compressed into coding order, so that no loop runs symbol by symbol. The words are those the
// symbol-by-symbol recording writes. Compiled for AVX-512 by the pragmas below; the token store
// calls it only where UseAvx512Vbmi2 allows.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/JPEGsource/jpegtokenstore.h"

#if QUORVANTE_AVX_PATHS

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512cd,avx512vbmi2"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512cd,avx512vbmi2")
// GCC's AVX-512 intrinsics start from a deliberately undefined register, which its own
// uninitialized-value warning then reports inside the system headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace Quorvante {

std::uint32_t JpegTokenStore::AcWordsAvx512(const std::int16_t* unit, std::uint32_t acTable,
                                            std::uint8_t* to) {
  const __m512i one = _mm512_set1_epi16(1);
  const __m512i firstPositions =
      _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                       12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  // Element i takes element i - 1 (element 0 is kept from elsewhere).
  const __m512i up = _mm512_sub_epi16(firstPositions, one);
  const __m512i tableBits =
      _mm512_set1_epi16(static_cast<std::int16_t>(acTable << 8 << kShortBits));
  std::uint32_t words = 0;
  std::uint32_t last = 0;  // the position of the last non-zero coefficient so far (0: the DC)
  for (std::uint32_t half = 0; half < 2; ++half) {
    const __m512i values = _mm512_loadu_si512(unit + 32 * half);
    std::uint32_t nonZero = _mm512_test_epi16_mask(values, values);
    if (half == 0) nonZero &= ~1u;  // the DC coefficient is not an AC piece
    if (nonZero == 0) continue;

    // Sizes: a 32-bit leading-zero count per 16-bit half of each element pair, of values that
    // are not 0 (the others are dropped below).
    const __m512i magnitudes = _mm512_abs_epi16(values);
    const __m512i highZeros = _mm512_lzcnt_epi32(
        _mm512_and_si512(magnitudes, _mm512_set1_epi32(static_cast<int>(0xFFFF0000))));
    const __m512i lowZeros = _mm512_lzcnt_epi32(_mm512_slli_epi32(magnitudes, 16));
    const __m512i zeros = _mm512_or_si512(lowZeros, _mm512_slli_epi32(highZeros, 16));
    const __m512i sizes = _mm512_sub_epi16(_mm512_set1_epi16(16), zeros);
    if (_mm512_mask_cmpgt_epu16_mask(nonZero, sizes, _mm512_set1_epi16(kShortBits)) != 0) {
      return kNotShortWords;
    }
    // The appended bits: the value, less one where negative, cut to its size.
    const __m512i appended =
        _mm512_and_si512(_mm512_add_epi16(values, _mm512_srai_epi16(values, 15)),
                         _mm512_sub_epi16(_mm512_sllv_epi16(one, sizes), one));
    const __m512i sizedBits = _mm512_or_si512(_mm512_slli_epi16(sizes, kShortBits), appended);

    // In coding order: each run of zeros is the distance from the previous non-zero
    // coefficient, less one.
    const __m512i positions = _mm512_maskz_compress_epi16(
        nonZero,
        _mm512_add_epi16(firstPositions, _mm512_set1_epi16(static_cast<std::int16_t>(32 * half))));
    const __m512i previous = _mm512_mask_permutexvar_epi16(
        _mm512_set1_epi16(static_cast<std::int16_t>(last)), ~__mmask32{1}, up, positions);
    const __m512i runs = _mm512_sub_epi16(_mm512_sub_epi16(positions, previous), one);
    const std::uint32_t count = static_cast<std::uint32_t>(__builtin_popcount(nonZero));
    const __mmask32 coded = static_cast<__mmask32>(count == 32 ? ~0u : (1u << count) - 1);
    if (_mm512_mask_cmpgt_epu16_mask(coded, runs, _mm512_set1_epi16(15)) != 0) {
      return kNotShortWords;
    }
    const __m512i pieces =
        _mm512_or_si512(_mm512_or_si512(tableBits, _mm512_slli_epi16(runs, 4 + kShortBits)),
                        _mm512_maskz_compress_epi16(nonZero, sizedBits));
    _mm512_storeu_si512(to + 2 * words, pieces);
    words += count;
    last = 32 * half + 31 - static_cast<std::uint32_t>(__builtin_clz(nonZero));
  }
  // An end of block unless the last coefficient was coded.
  const std::uint16_t endOfBlock = static_cast<std::uint16_t>(acTable << 8 << kShortBits);
  std::memcpy(to + 2 * words, &endOfBlock, 2);  // one store, which the counting's load can use
  return words + (last != 63 ? 1 : 0);
}

}  // namespace Quorvante

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#endif

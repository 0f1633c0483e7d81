// Colour conversion with AVX2: sixteen pixels of each output at a time, the same integer
// operations as the SSE2 groups of eight, so the same samples. Compiled for AVX2 by the pragmas
// below; ConvertColourRows calls it only where UseAvx2 allows.
#include <immintrin.h>

#include "Graphics/JPEGsource/jpegcolourconversion.h"
#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/rasterimage.h"

#if QUORVANTE_AVX_PATHS

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace Quorvante {
namespace colour_conversion_paths {

namespace {

class ColourWeights {
 public:
  // Weights of blue, green, red (and 0 for alpha), the pixel's byte order in memory.
  ColourWeights(std::int16_t blue, std::int16_t green, std::int16_t red, std::int32_t constant)
      : weights(_mm256_setr_epi16(blue, green, red, 0, blue, green, red, 0, blue, green, red, 0,
                                  blue, green, red, 0)),
        offset(_mm256_set1_epi32(constant)) {}

  // Eight pixels, widened to 16 bits (pixels 0, 1, 4, 5 in low, 2, 3, 6, 7 in high), to eight
  // 32-bit samples in pixel order.
  __m256i Convert8(__m256i low, __m256i high) const {
    const __m256 t0 = _mm256_castsi256_ps(_mm256_madd_epi16(low, weights));
    const __m256 t1 = _mm256_castsi256_ps(_mm256_madd_epi16(high, weights));
    const __m256i blueGreen =
        _mm256_castps_si256(_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i redAlpha =
        _mm256_castps_si256(_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(blueGreen, redAlpha), offset), 12);
  }

  void Convert16(const __m256i (&halves)[4], std::uint8_t* out) const {
    // The packs work within 128-bit lanes: the permutation puts the pixels back in order.
    const __m256i words = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(Convert8(halves[0], halves[1]), Convert8(halves[2], halves[3])), 0xD8);
    const __m128i bytes =
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  }

 private:
  __m256i weights;
  __m256i offset;
};

}  // namespace

std::uint32_t Avx2(const Pixel* pixels, std::uint32_t width, std::uint8_t* y, std::uint8_t* cb,
                   std::uint8_t* cr) {
  static const ColourWeights kY(466, 2404, 1224, 2048);
  static const ColourWeights kCb(2048, -1357, -690, 526336);
  static const ColourWeights kCr(-333, -1714, 2048, 526336);
  const __m256i zero = _mm256_setzero_si256();
  std::uint32_t column = 0;
  for (; column + 16 <= width; column += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + column));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + column + 8));
    const __m256i halves[4] = {_mm256_unpacklo_epi8(a, zero), _mm256_unpackhi_epi8(a, zero),
                               _mm256_unpacklo_epi8(b, zero), _mm256_unpackhi_epi8(b, zero)};
    if (y != nullptr) kY.Convert16(halves, y + column);
    if (cb != nullptr) kCb.Convert16(halves, cb + column);
    if (cr != nullptr) kCr.Convert16(halves, cr + column);
  }
  return column;
}

}  // namespace colour_conversion_paths
}  // namespace Quorvante

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

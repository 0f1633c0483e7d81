// The encoder's one transform: an 8 x 8 block of samples to 64 quantized DCT coefficients.
#ifndef QUORVANTE_JPGFORWARDDCT_H
#define QUORVANTE_JPGFORWARDDCT_H

#include <cstddef>
#include <cstdint>

#include "Graphics/JPEGsource/jpegcpu.h"
#include "Graphics/JPEGsource/jpgdctfloatbounds.h"

namespace Quorvante {

// The constants of the factorised transform: cos(4 pi / 16), 0.5 / cos(2 pi / 16) and
// 0.5 / cos(6 pi / 16) in double precision with pi = acos(-1) and correctly rounded cos. They
// are stored so that every C library gives the same bytes; the tests recompute them.
struct ForwardDctConstants {
  static constexpr double C4 = 0x1.6a09e667f3bcdp-1;
  static constexpr double K2 = 0x1.1517a7bdb3895p-1;
  static constexpr double K6 = 0x1.4e7ae9144f0fbp+0;
  // The output scaling of the factorised transform, 1 / (8 * a(u) * a(v)) with a(0) = 1 and
  // a(k) = sqrt(2) * cos(k * pi / 16), in natural order, each the nearest double.
  static const double Scale[64];
};

// A quantization table as the transform uses it: its output scaling and the division by each
// value folded into one multiplier per coefficient, in the layouts the versions read, and what
// the float versions need besides. The encoder builds one for each table a write uses and
// keeps it beside the table; all zero (never built), the transform runs in doubles.
struct ForwardDctTable {
  double scaledReciprocals[64] = {};      // natural order
  double columnwiseReciprocals[64] = {};  // the same, index 8 * u + v for natural index 8 * v + u
  FloatQuantization floatQuantization;    // the same, for the transform in single precision
};

// From a quantization table's 64 values (natural order). A zero value (a table never loaded)
// throws AssertionFailure.
ForwardDctTable BuildForwardDctTable(const std::uint16_t (&values)[64]);

// 8 rows of 8 samples, row r and column c at position 8 * r + c.
using SampleBlock = std::uint8_t[64];

// Transforms the block whose 8 rows of 8 samples start stride bytes apart at samples (level
// shift by 128 included) with a factorised DCT in double precision, divides by the
// quantization values through table's scaled reciprocals and rounds half away from zero. dataUnit
// receives the 64 coefficients in zigzag order: entry k is natural index ZigzagOrder[k], 8 * v + u
// for horizontal frequency u and vertical frequency v. (Every version computes in floats first and
// keeps that result only where it is this one's, jpgdctfloatbounds.h.)
void ForwardDct(const std::uint8_t* samples, std::size_t stride, const ForwardDctTable& table,
                std::int16_t* dataUnit);

// ForwardDct of count blocks side by side: block j's rows start at samples + 8 * j, its
// coefficients go to dataUnits + 64 * j. The version is chosen once for the row.
void ForwardDctRow(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
                   const ForwardDctTable& table, std::int16_t* dataUnits);

// Entry 0 (the DC coefficient) of ForwardDct's result alone, the same bits: the transform's DC
// output is the exact sum of the level-shifted samples.
std::int16_t ForwardDctDc(const std::uint8_t* samples, std::size_t stride,
                          const ForwardDctTable& table);

// The versions ForwardDct and ForwardDctRow choose from (UseAvx and UseAvx512 decide), for the
// tests that compare them: each transforms every block it is given, flat or not; its Row
// function takes the short way for flat blocks.
namespace forward_dct_paths {
void Sse2(const std::uint8_t* samples, std::size_t stride, const ForwardDctTable& table,
          std::int16_t* dataUnit);
void Sse2Row(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
             const ForwardDctTable& table, std::int16_t* dataUnits);
#if QUORVANTE_AVX_PATHS
void Avx(const std::uint8_t* samples, std::size_t stride, const ForwardDctTable& table,
         std::int16_t* dataUnit);
void AvxRow(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
            const ForwardDctTable& table, std::int16_t* dataUnits);
void Avx512(const std::uint8_t* samples, std::size_t stride, const ForwardDctTable& table,
            std::int16_t* dataUnit);
void Avx512Row(const std::uint8_t* samples, std::size_t stride, std::uint32_t count,
               const ForwardDctTable& table, std::int16_t* dataUnits);
#endif
}  // namespace forward_dct_paths

}  // namespace Quorvante

#endif

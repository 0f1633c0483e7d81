#include "Graphics/JPEGsource/jpgdctfloatbounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

#include "Graphics/JPEGsource/jpgdctbutterfly.h"

namespace Quorvante {

namespace {

// A value of the transform as a linear form in the 64 level-shifted samples (each between -128
// and 127), which bounds its exact magnitude, with a bound on the error of its computed value,
// for arithmetic that rounds to Mantissa bits (24 for float, 53 for double). "Exact" means real
// arithmetic with the double constants, which both transforms approximate. Integers that the
// arithmetic holds exactly (the sums of samples) carry no error. A constant has no form.
template <int Mantissa>
struct Bounded {
  static_assert(Mantissa == 24 || Mantissa == 53, "float or double");
  static constexpr double kUnitRoundoff = Mantissa == 24 ? 0x1p-24 : 0x1p-53;
  static constexpr double kExactIntegers = Mantissa == 24 ? 0x1p24 : 0x1p53;

  std::array<double, 64> form{};
  double constant = 0;
  bool isConstant = false;
  double error = 0;
  bool integer = true;

  static Bounded Constant(double c) {
    Bounded b;
    b.isConstant = true;
    b.constant = c;
    b.integer = false;
    b.error = std::fabs((Mantissa == 24 ? static_cast<double>(static_cast<float>(c)) : c) - c);
    return b;
  }
  static Bounded Sample(int index, int sign) {
    Bounded b;
    b.form[index] = sign;
    return b;
  }

  double Magnitude() const {
    if (isConstant) return std::fabs(constant);
    double sum = 0;
    for (double c : form) sum += std::fabs(c);
    return 128 * sum;
  }
  // The rounding of a result whose operands carried error at most e: at most the unit roundoff
  // of the computed value.
  Bounded& Rounded(double e) {
    const double m = Magnitude();
    if (integer && m < kExactIntegers) {
      error = 0;
    } else {
      integer = false;
      error = e + kUnitRoundoff * (m + e);
    }
    return *this;
  }
  friend Bounded Combined(const Bounded& a, const Bounded& b, double sign) {
    Bounded sum;
    for (int i = 0; i < 64; ++i) sum.form[i] = a.form[i] + sign * b.form[i];
    sum.integer = a.integer && b.integer;
    return sum.Rounded(a.error + b.error);
  }
  friend Bounded operator+(const Bounded& a, const Bounded& b) { return Combined(a, b, 1); }
  friend Bounded operator-(const Bounded& a, const Bounded& b) { return Combined(a, b, -1); }
  // The transform multiplies values by constants only.
  friend Bounded operator*(const Bounded& a, const Bounded& b) {
    const Bounded& c = a.isConstant ? a : b;
    const Bounded& x = a.isConstant ? b : a;
    Bounded product;
    for (int i = 0; i < 64; ++i) product.form[i] = c.constant * x.form[i];
    product.integer = false;
    return product.Rounded(std::fabs(c.constant) * x.error + c.error * (x.Magnitude() + x.error));
  }
};

// The bounds of the 64 outputs before quantization, natural order.
template <int Mantissa>
struct OutputBounds {
  using B = Bounded<Mantissa>;
  std::array<B, 64> at;

  OutputBounds() {
    B column[8][8];  // [v][x]: row v of the column pass, column x
    for (int x = 0; x < 8; ++x) {
      auto sample = [x](int row, int sign) { return B::Sample(8 * row + x, sign); };
      B out[8];
      Butterfly(sample(0, 1) + sample(7, 1), sample(1, 1) + sample(6, 1),
                sample(2, 1) + sample(5, 1), sample(3, 1) + sample(4, 1),
                sample(0, 1) + sample(7, -1), sample(1, 1) + sample(6, -1),
                sample(2, 1) + sample(5, -1), sample(3, 1) + sample(4, -1), out, 1);
      for (int v = 0; v < 8; ++v) column[v][x] = out[v];
    }
    for (int v = 0; v < 8; ++v) {
      const B* e = column[v];
      Butterfly(e[0] + e[7], e[1] + e[6], e[2] + e[5], e[3] + e[4], e[0] - e[7], e[1] - e[6],
                e[2] - e[5], e[3] - e[4], &at[8 * v], 1);
    }
  }
};

// x rounded to a float no greater than x.
float FloatBelow(double x) {
  float f = static_cast<float>(x);
  if (static_cast<double>(f) > x) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

}  // namespace

FloatQuantization BuildFloatQuantization(const double* scaledReciprocals) {
  static const OutputBounds<24> floats;
  static const OutputBounds<53> doubles;
  constexpr double uf = Bounded<24>::kUnitRoundoff;
  constexpr double ud = Bounded<53>::kUnitRoundoff;
  FloatQuantization quantization;
  double fallbacks = 0;  // the expected share of blocks that fall back, if quotients were even
  for (int i = 0; i < 64; ++i) {
    const double reciprocal = scaledReciprocals[i];
    const double magnitude = floats.at[i].Magnitude();  // the same in both
    const double ef = floats.at[i].error;
    const double ed = doubles.at[i].error;
    // Each quotient against the exact output times the double reciprocal: the outputs' errors,
    // each multiplication's rounding and, in floats, the float reciprocal's. Then the double
    // transform's own rounding of its quotient plus a half.
    const double doubleQuotient = (magnitude + ed) * reciprocal;
    const double doubleApart =
        ed * reciprocal + ud * doubleQuotient * (1 + ud) + 4 * ud * (doubleQuotient + 1);
    const int column = i % 8 * 8 + i / 8;
    const int* exact = std::find(std::begin(kExactOutputs), std::end(kExactOutputs), i);
    if (exact != std::end(kExactOutputs)) {
      // Both transforms hold the same integer and multiply it in doubles alike.
      if (!floats.at[i].integer || !doubles.at[i].integer) return FloatQuantization{};
      quantization.exactReciprocals[exact - kExactOutputs] = reciprocal;
      quantization.limits[column] = 1.0f;  // never too near
      continue;
    }
    const float floatReciprocal = static_cast<float>(reciprocal);
    const double reciprocalError = std::fabs(static_cast<double>(floatReciprocal) - reciprocal);
    const double floatQuotient = (magnitude + ef) * static_cast<double>(floatReciprocal);
    const double apart =
        ef * reciprocal + (magnitude + ef) * reciprocalError + uf * floatQuotient * (1 + uf);
    // A margin for the rounding of this arithmetic itself.
    const double limit = 0.5 - ((apart + doubleApart) * 1.001 + 1e-12);
    quantization.reciprocals[column] = floatReciprocal;
    quantization.limits[column] = limit > 0 ? FloatBelow(limit) : 0.0f;
    fallbacks += 1 - 2 * static_cast<double>(quantization.limits[column]);
  }
  quantization.pays = fallbacks <= 0.05;
  return quantization;
}

}  // namespace Quorvante

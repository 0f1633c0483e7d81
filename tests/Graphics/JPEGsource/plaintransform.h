// The forward transform written out step by step as the format defines it, for the tests to
// hold the encoder's versions against: constants from this machine's cos, every operation in
// Real arithmetic in the encoder's order. With double it is the encoder's definition; with float
// it is what a single precision version computes.
#ifndef RASQET_TESTS_PLAINTRANSFORM_H
#define RASQET_TESTS_PLAINTRANSFORM_H

#include <cmath>
#include <cstdint>

#include "Graphics/JPEGsource/jpgforwarddct.h"

namespace Quorvante {

// The 64 outputs before quantization, natural order.
template <class Real>
void PlainTransformOutputs(const SampleBlock& block, Real* outputs) {
  const double pi = std::acos(-1.0);
  const Real c4 = static_cast<Real>(std::cos(4 * pi / 16));
  const Real k2 = static_cast<Real>(0.5 / std::cos(2 * pi / 16));
  const Real k6 = static_cast<Real>(0.5 / std::cos(6 * pi / 16));
  auto butterfly = [&](const Real s[4], const Real d[4], Real y[8]) {
    const Real s07 = s[0], s16 = s[1], s25 = s[2], s34 = s[3];
    const Real d07 = d[0], d16 = d[1], d25 = d[2], d34 = d[3];
    const Real e0 = s07 + s34, e1 = s16 + s25, e2 = s16 - s25, e3 = s07 - s34;
    y[0] = e0 + e1;
    y[4] = e0 - e1;
    const Real z = c4 * (e2 + e3);
    y[2] = z + e3;
    y[6] = e3 - z;
    const Real o0 = d34 + d25, o1 = d25 + d16, o2 = d16 + d07;
    const Real a = c4 * (o0 + o2), b = c4 * o1;
    const Real p = a + o2, m = a - o2, q1 = b + d07, q2 = d07 - b;
    y[1] = k2 * p + q1;
    y[7] = q1 - k2 * p;
    y[5] = q2 + k6 * m;
    y[3] = q2 - k6 * m;
  };
  Real t[8][8];
  for (int x = 0; x < 8; ++x) {
    int in[8];
    for (int k = 0; k < 8; ++k) in[k] = block[8 * k + x];
    const Real s[4] = {
        static_cast<Real>(in[0] + in[7] - 256), static_cast<Real>(in[1] + in[6] - 256),
        static_cast<Real>(in[2] + in[5] - 256), static_cast<Real>(in[3] + in[4] - 256)};
    const Real d[4] = {static_cast<Real>(in[0] - in[7]), static_cast<Real>(in[1] - in[6]),
                       static_cast<Real>(in[2] - in[5]), static_cast<Real>(in[3] - in[4])};
    Real y[8];
    butterfly(s, d, y);
    for (int v = 0; v < 8; ++v) t[v][x] = y[v];
  }
  for (int v = 0; v < 8; ++v) {
    const Real* in = t[v];
    const Real s[4] = {in[0] + in[7], in[1] + in[6], in[2] + in[5], in[3] + in[4]};
    const Real d[4] = {in[0] - in[7], in[1] - in[6], in[2] - in[5], in[3] - in[4]};
    butterfly(s, d, outputs + 8 * v);
  }
}

// The coefficients, natural order: the double outputs times reciprocals (natural order),
// rounded half away from zero.
inline void PlainForwardDct(const SampleBlock& block, const double* reciprocals,
                            std::int16_t* out) {
  double outputs[64];
  PlainTransformOutputs(block, outputs);
  for (int i = 0; i < 64; ++i) {
    const double w = outputs[i] * reciprocals[i];
    const int rounded = w >= 0 ? static_cast<int>(w + 0.5) : static_cast<int>(w - 0.5);
    out[i] = static_cast<std::int16_t>(rounded);
  }
}

}  // namespace Quorvante

#endif

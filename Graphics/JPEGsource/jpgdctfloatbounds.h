// What lets the transform run in single precision and still give the double transform's bits:
// a bound on how far each float quotient can lie from the double one, found by running the
// transform's own butterfly on bounds instead of numbers. A float quotient farther than that
// from every rounding boundary (an integer plus a half) rounds as the double one does; a block
// with a quotient nearer than that is transformed again in doubles.
#ifndef QUORVANTE_JPGDCTFLOATBOUNDS_H
#define QUORVANTE_JPGDCTFLOATBOUNDS_H

namespace Quorvante {

// The outputs that are exact integers in both precisions, as natural indices: rows 0 and 4 of
// columns 0 and 4.
constexpr int kExactOutputs[4] = {0, 4, 32, 36};

// What the single precision transform quantizes with.
struct FloatQuantization {
  // Few enough blocks are expected to fall back for floats to pay: at most one in twenty, if
  // quotients were spread evenly between integers.
  bool pays = false;
  // Column by column (index 8 * u + v for natural index 8 * v + u): the reciprocals as floats,
  // and the limit below which a float quotient's distance from its nearest integer must stay
  // (over a half for the exact outputs).
  float reciprocals[64] = {};
  float limits[64] = {};
  // The exact outputs are quantized in doubles, as the double transform does, so that they
  // round exactly as there, ties included: their reciprocals, in kExactOutputs' order.
  double exactReciprocals[4] = {};
};

// From a table's scaled reciprocals (natural order).
FloatQuantization BuildFloatQuantization(const double* scaledReciprocals);

}  // namespace Quorvante

#endif

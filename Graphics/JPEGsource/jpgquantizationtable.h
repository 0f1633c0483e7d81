// One quantization table of the JPEG encoder: 64 values in natural order (index 8 * row +
// column), picked whole from stored sets by the quality setting. The forward transform builds
// its own multipliers from the values (ForwardDctTable, jpgforwarddct.h).
#ifndef QUORVANTE_JPGQUANTIZATIONTABLE_H
#define QUORVANTE_JPGQUANTIZATIONTABLE_H

#include <cstdint>

namespace Quorvante {

class OutputByteStream;

class JpegQuantizationTable {
 public:
  static constexpr std::uint32_t LuminanceSetCount = 12;
  static constexpr std::uint32_t ChrominanceSetCount = 5;

  // All values 0; a table must be loaded before a write uses it.
  JpegQuantizationTable();

  // The stored set that quality (1 to 100) selects from a family of setCount sets: quality 1
  // the coarsest set 0, quality 100 the finest set setCount - 1, the rest in even steps.
  static std::uint32_t SelectSet(std::uint32_t quality, std::uint32_t setCount);

  // Copy the luminance or chrominance set for quality (1 to 100, else AssertionFailure and
  // nothing changes) into values, unscaled.
  void LoadLuminanceValues(std::uint32_t quality);
  void LoadChrominanceValues(std::uint32_t quality);

  // Writes the 64 values in zigzag order, one byte each (the low 8 bits; every stored value
  // fits), as the quantization table segment carries them after the table number.
  void WriteValues(OutputByteStream& stream) const;

  std::uint16_t values[64];
  bool used = false;  // the frame being written uses the table
};

}  // namespace Quorvante

#endif

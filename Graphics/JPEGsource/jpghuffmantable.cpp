#include "Graphics/JPEGsource/jpghuffmantable.h"

#include <array>

#include "Graphics/outputbytestream.h"

namespace Quorvante {

namespace {

constexpr int kNodeCount = JpegHuffmanTable::SymbolCount + 1;  // the symbols and the reserved
// A chain of all nodes is the deepest tree the merging can make.
constexpr int kLongestCode = kNodeCount - 1;
constexpr int kMaxCodeLength = JpegHuffmanTable::MaxCodeLength;

using Weights = std::array<std::uint64_t, kNodeCount>;
using CodeSizes = std::array<std::uint32_t, kNodeCount>;         // per node; 0: no code
using SizeCounts = std::array<std::uint32_t, kLongestCode + 1>;  // entry n: codes of n bits

// Each node's count: a symbol's in all banks together, and the reserved code point's.
Weights SummedWeights(const std::uint64_t (&frequencies)[kNodeCount],
                      const std::uint64_t (&banks)[3][JpegHuffmanTable::SymbolCount]) {
  Weights weight;
  for (int i = 0; i < kNodeCount; ++i) {
    weight[i] = frequencies[i];
    if (i < JpegHuffmanTable::SymbolCount) {
      for (const auto& bank : banks) weight[i] += bank[i];
    }
  }
  return weight;
}

// Optimal code sizes by repeated merging of the two least frequent nodes (ITU-T T.81,
// Annex K.2, Figure K.1). The weights are 64-bit, as the counts are, and the sizes may run to
// 256 bits for very skewed counts before they are limited.
CodeSizes OptimalCodeSizes(Weights weight) {
  CodeSizes codeSize{};
  std::array<std::int32_t, kNodeCount> next;  // the next node of the same subtree, -1 at the end
  next.fill(-1);
  for (;;) {
    int c1 = -1;
    int c2 = -1;
    for (int i = 0; i < kNodeCount; ++i) {
      if (weight[i] == 0) continue;
      if (c1 < 0 || weight[i] <= weight[c1]) {  // ties go to the later symbol
        c2 = c1;
        c1 = i;
      } else if (c2 < 0 || weight[i] <= weight[c2]) {
        c2 = i;
      }
    }
    if (c2 < 0) return codeSize;
    weight[c1] += weight[c2];
    weight[c2] = 0;
    int k = c1;
    ++codeSize[k];
    while (next[k] >= 0) {
      k = next[k];
      ++codeSize[k];
    }
    next[k] = c2;
    for (k = c2; k >= 0; k = next[k]) ++codeSize[k];
  }
}

// The number of codes of each size, reserved code point included (Figure K.2); returns the
// longest size.
std::uint32_t CountCodeSizes(const CodeSizes& codeSize, SizeCounts& counts) {
  std::uint32_t longest = 0;
  for (const std::uint32_t size : codeSize) {
    if (size == 0) continue;
    ++counts[size];
    if (size > longest) longest = size;
  }
  return longest;
}

// Limits the sizes to 16 bits (Figure K.3): two codes of the longest size give way to one a
// bit shorter, and a shorter code is split in two. The Kraft sum stays exactly 1.
void LimitCodeSizes(SizeCounts& counts, std::uint32_t longest) {
  for (std::uint32_t i = longest; i > kMaxCodeLength; --i) {
    while (counts[i] > 0) {
      std::uint32_t j = i - 2;
      while (j > 0 && counts[j] == 0) --j;
      counts[i] -= 2;
      counts[i - 1] += 1;
      counts[j + 1] += 2;
      counts[j] -= 1;
    }
  }
}

// Gives up the reserved code point, one of the longest codes (the end of Figure K.3).
void RemoveReservedCode(SizeCounts& counts) {
  for (int i = kMaxCodeLength; i > 0; --i) {
    if (counts[i] > 0) {
      --counts[i];
      return;
    }
  }
}

// The numbers of codes of lengths 1 to 16 as the table segment lists them, the rest 0. At most
// 255 codes share a length: 256 real symbols of one length would leave no room in a complete
// tree for the reserved code point beside them.
void StoreLengthCounts(const SizeCounts& counts, std::uint8_t (&lengthCounts)[32]) {
  for (auto& count : lengthCounts) count = 0;
  for (int i = 1; i <= kMaxCodeLength; ++i) {
    lengthCounts[i - 1] = static_cast<std::uint8_t>(counts[i]);
  }
}

// Symbols in code order (Figure K.4): by the sizes as first derived, then by value; the rest
// of the list 0.
void SortSymbolsBySize(const CodeSizes& codeSize, std::uint32_t longest,
                       std::uint8_t (&symbols)[JpegHuffmanTable::SymbolCount]) {
  int count = 0;
  for (std::uint32_t size = 1; size <= longest; ++size) {
    for (int s = 0; s < JpegHuffmanTable::SymbolCount; ++s) {
      if (codeSize[s] == size) symbols[count++] = static_cast<std::uint8_t>(s);
    }
  }
  for (int i = count; i < JpegHuffmanTable::SymbolCount; ++i) symbols[i] = 0;
}

// The size of each code in list order, ended by a 0 (Annex C, Figure C.1).
std::array<std::uint8_t, kNodeCount> ListedSizes(const SizeCounts& counts) {
  std::array<std::uint8_t, kNodeCount> listedSize;
  int listed = 0;
  for (int size = 1; size <= kMaxCodeLength; ++size) {
    for (std::uint32_t n = 0; n < counts[size]; ++n) {
      listedSize[listed++] = static_cast<std::uint8_t>(size);
    }
  }
  listedSize[listed] = 0;
  return listedSize;
}

// Canonical codes (Figures C.2 and C.3): consecutive codes within a size, each size's first
// code one past the last shorter code with a 0 appended; a symbol with no code keeps length 0.
void AssignCodes(const std::array<std::uint8_t, kNodeCount>& listedSize,
                 const std::uint8_t (&symbols)[JpegHuffmanTable::SymbolCount],
                 std::uint16_t (&codes)[kNodeCount], std::uint8_t (&codeLengths)[kNodeCount]) {
  for (int i = 0; i < kNodeCount; ++i) {
    codes[i] = 0;
    codeLengths[i] = 0;
  }
  std::uint32_t code = 0;
  std::uint8_t size = listedSize[0];
  int k = 0;
  while (listedSize[k] != 0) {
    while (listedSize[k] == size) {
      codes[symbols[k]] = static_cast<std::uint16_t>(code);
      codeLengths[symbols[k]] = size;
      ++code;
      ++k;
    }
    code <<= 1;
    ++size;
  }
}

// Each symbol's code with room for the bits appended after it (as many as its low four bits
// say), and their length together; 0 for a symbol with no code.
void SetPieceCodes(const std::uint16_t (&codes)[kNodeCount],
                   const std::uint8_t (&codeLengths)[kNodeCount],
                   std::uint32_t (&shiftedCodes)[kNodeCount],
                   std::uint8_t (&pieceLengths)[kNodeCount]) {
  for (int i = 0; i < kNodeCount; ++i) {
    const std::uint32_t appendedCount = static_cast<std::uint32_t>(i) & 15;
    shiftedCodes[i] = static_cast<std::uint32_t>(codes[i]) << appendedCount;
    pieceLengths[i] =
        codeLengths[i] == 0 ? 0 : static_cast<std::uint8_t>(codeLengths[i] + appendedCount);
  }
}

}  // namespace

void JpegHuffmanTable::Reset() {
  for (int i = 0; i < SymbolCount; ++i) {
    frequencies[i] = 0;
    for (auto& bank : banks) bank[i] = 0;
  }
  frequencies[ReservedSymbol] = 1;
  built = false;
}

void JpegHuffmanTable::Build() {
  if (built) return;

  const CodeSizes codeSize = OptimalCodeSizes(SummedWeights(frequencies, banks));
  SizeCounts counts{};
  const std::uint32_t longest = CountCodeSizes(codeSize, counts);
  LimitCodeSizes(counts, longest);
  RemoveReservedCode(counts);
  StoreLengthCounts(counts, lengthCounts);
  SortSymbolsBySize(codeSize, longest, symbols);
  AssignCodes(ListedSizes(counts), symbols, codes, codeLengths);
  SetPieceCodes(codes, codeLengths, shiftedCodes, pieceLengths);
  built = true;
}

std::uint32_t JpegHuffmanTable::CodeCount() const {
  std::uint32_t count = 0;
  for (int i = 0; i < MaxCodeLength; ++i) count += lengthCounts[i];
  return count;
}

void JpegHuffmanTable::WriteTableData(OutputByteStream& stream) const {
  for (int i = 0; i < MaxCodeLength; ++i) stream.WriteByte(lengthCounts[i]);
  const std::uint32_t count = CodeCount();
  for (std::uint32_t i = 0; i < count; ++i) stream.WriteByte(symbols[i]);
}

std::uint32_t JpegHuffmanTable::TableDataLength() const {
  return 17 + CodeCount();
}

}  // namespace Quorvante

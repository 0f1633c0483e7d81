// The PNM reader fuzzer's check on fixed inputs: every file of its seed corpus and
// pseudo-random files from fixed seeds, with headers that are mostly sound so that the
// cases reach the pixels, and bytes changed at random so that they also reach the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pnmfuzzcheck.h"

namespace rasqet::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool RunCase(const Bytes& input, const std::string& name) {
  try {
    return CheckPnmReaderCase(input.data(), input.size()) == CaseOutcome::kFile;
  } catch (const CheckFailure& failure) {
    ADD_FAILURE() << name << ": " << failure.what();
    return false;
  }
}

TEST(PnmReaderFuzzCases, SeedCorpus) {
  const std::filesystem::path path = std::filesystem::path(RASQET_FUZZ_CORPUS) / "pnm";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    std::ifstream file(entry.path(), std::ios::binary);
    RunCase(Bytes(std::istreambuf_iterator<char>(file), {}), entry.path().filename().string());
    ++files;
  }
  EXPECT_GT(files, 0) << "no seed files in " << path;
}

TEST(PnmReaderFuzzCases, PseudoRandomFiles) {
  std::uint32_t state = 20261212;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  int read = 0;
  constexpr int kCases = 2000;
  for (int i = 0; i < kCases; ++i) {
    // Sizes up to 40 x 40, sometimes absurd; comments and odd blanks between the numbers.
    const std::uint32_t width = next() % 8 == 0 ? next() * 65537u : next() % 40;
    const std::uint32_t height = next() % 41;
    const char* blanks[] = {" ", "\n", "\t", "\r\n", " # note\n", "#\n\n", "\f"};
    std::string text = next() % 2 ? "P5" : "P6";
    text += blanks[next() % 7] + std::to_string(width) + blanks[next() % 7] +
            std::to_string(height) + blanks[next() % 7] + (next() % 16 ? "255" : "65535") +
            blanks[next() % 3];
    const std::size_t pixels = std::size_t{width % 41} * height * 3 + 8;
    for (std::size_t k = next() % pixels; k > 0; --k) text += static_cast<char>(next());
    Bytes input(text.begin(), text.end());
    for (std::uint32_t flips = next() % 4 == 0 ? next() % 3 + 1 : 0; flips > 0; --flips) {
      input[next() % input.size()] = static_cast<std::uint8_t>(next());
    }
    read += RunCase(input, "pseudo-random file " + std::to_string(i));
  }
  // The cases must reach the pixels, not only the refusals.
  EXPECT_GT(read, kCases / 10);
  EXPECT_LT(read, kCases * 9 / 10);
}

TEST(PnmReaderFuzzCases, EmptyInputIsRefused) {
  EXPECT_FALSE(RunCase({}, "empty input"));
}

}  // namespace
}  // namespace rasqet::fuzz

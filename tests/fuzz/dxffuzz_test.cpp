// The DXF fuzzer's check on fixed inputs: every file of its seed corpus (each must read),
// and pseudo-random mutations of those files from fixed seeds: groups dropped or repeated,
// lines swapped, and values replaced by awkward numbers and words.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dxffuzzcheck.h"

namespace rasqet::fuzz {
namespace {

std::vector<std::string> SeedFiles() {
  std::vector<std::string> seeds;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(RASQET_FUZZ_CORPUS) / "dxf")) {
    std::ifstream file(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return seeds;
}

bool Passes(const std::string& input, const std::string& name, CaseOutcome& outcome) {
  try {
    outcome = CheckDxfReaderCase(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    return true;
  } catch (const CheckFailure& failure) {
    ADD_FAILURE() << name << ": " << failure.what() << "\ninput:\n" << input;
    return false;
  } catch (const std::exception& error) {
    ADD_FAILURE() << name << ": " << error.what() << "\ninput:\n" << input;
    return false;
  }
}

TEST(DxfReaderFuzzCases, SeedCorpusReads) {
  std::vector<std::string> seeds = SeedFiles();
  ASSERT_GE(seeds.size(), 5u);
  for (const std::string& seed : seeds) {
    CaseOutcome outcome;
    if (Passes(seed, "seed", outcome)) {
      EXPECT_EQ(outcome, CaseOutcome::kFile) << seed;
    }
  }
}

TEST(DxfReaderFuzzCases, MutatedSeeds) {
  static const char* const kValues[] = {
      "-2147483648", "1e308", "-1e308", "nan", "0",     "-1",     "32767",  "70000",  "",
      "ENDSEC",      "EOF",   "1e-320", "999", "BLOCK", "INSERT", "SEQEND", "\\P{\\S"};
  std::vector<std::string> seeds = SeedFiles();
  std::uint32_t state = 20261212;
  auto next = [&](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  int read = 0, refused = 0;
  for (int round = 0; round < 1000; ++round) {
    std::vector<std::string> lines;
    std::istringstream in(seeds[next(static_cast<std::uint32_t>(seeds.size()))]);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (std::uint32_t edits = 1 + next(3); edits > 0 && lines.size() > 2; --edits) {
      // Mostly whole groups (a code line and its value line) or values alone are changed, so
      // that most mutations still read.
      std::size_t pair = next(static_cast<std::uint32_t>(lines.size() / 2)) * 2;
      auto at = lines.begin() + static_cast<std::ptrdiff_t>(pair);
      switch (next(10)) {
        case 0:
          lines.erase(at, at + 2);
          break;
        case 1:
          lines.insert(at, at, at + 2);
          break;
        case 2:
          std::swap(lines[pair], lines[next(static_cast<std::uint32_t>(lines.size()))]);
          break;
        default:
          lines[pair + 1] = kValues[next(sizeof kValues / sizeof kValues[0])];
      }
    }
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    CaseOutcome outcome;
    if (Passes(input, "mutation " + std::to_string(round), outcome)) {
      ++(outcome == CaseOutcome::kFile ? read : refused);
    }
  }
  // The mutations must reach both the drawing and the refusals.
  EXPECT_GT(read, 150);
  EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace rasqet::fuzz

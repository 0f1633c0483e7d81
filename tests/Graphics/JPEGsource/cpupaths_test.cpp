// The choice of instruction-set paths: what each RASQET_CPU value allows on machines with and
// without each feature, and that a process started with the variable takes those paths.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "Graphics/JPEGsource/jpegcpu.h"
#include "cpupathstext.h"
#include "support/commandrunner.h"

namespace rasqet::test {
namespace {

using Quorvante::ChooseCpuPaths;
using Quorvante::CpuFeatures;
using Quorvante::CpuLevel;

// A machine with the features named, of avx avx2 bmi1 bmi2 lzcnt avx512f avx512bw avx512cd
// avx512vbmi2.
CpuFeatures Machine(const std::string& names) {
  // Starts from a default-constructed CpuFeatures and sets one flag per word; an empty string sets
  // none.
  CpuFeatures f;
  std::istringstream words(names);
  for (std::string word; words >> word;) {
    // Names are matched exactly, so a misspelt feature in a machine below throws during static
    // initialization instead of silently giving a weaker machine.
    bool* feature = word == "avx"           ? &f.avx
                    : word == "avx2"        ? &f.avx2
                    : word == "bmi1"        ? &f.bmi1
                    : word == "bmi2"        ? &f.bmi2
                    : word == "lzcnt"       ? &f.lzcnt
                    : word == "avx512f"     ? &f.avx512f
                    : word == "avx512bw"    ? &f.avx512bw
                    : word == "avx512cd"    ? &f.avx512cd
                    : word == "avx512vbmi2" ? &f.avx512vbmi2
                                            : nullptr;
    if (feature == nullptr) throw std::invalid_argument("no feature " + word);
    *feature = true;
  }
  return f;
}

const CpuFeatures kEverything =
    Machine("avx avx2 bmi1 bmi2 lzcnt avx512f avx512bw avx512cd avx512vbmi2");
// No feature set: the machine the other cases fall back to.
const CpuFeatures kSse2Only = Machine("");
const CpuFeatures kAvxOnly = Machine("avx");
const CpuFeatures kAvx2Bmi2 = Machine("avx avx2 bmi1 bmi2 lzcnt");
// Lacks only LZCNT; its expected paths drop bmi2 while keeping avx2.
const CpuFeatures kNoLzcnt = Machine("avx avx2 bmi1 bmi2");
// BMI1 and LZCNT without BMI2 or AVX2: only the avx path remains.
const CpuFeatures kBmi1Only = Machine("avx bmi1 lzcnt");
// Without AVX512BW neither AVX-512 path is taken and the level stays avx.
const CpuFeatures kAvx512NoBw = Machine("avx avx2 bmi1 bmi2 lzcnt avx512f avx512cd");
// Without VBMI2 the avx512 path is kept but avx512Vbmi2 is dropped.
const CpuFeatures kAvx512NoVbmi2 = Machine("avx avx2 bmi1 bmi2 lzcnt avx512f avx512bw avx512cd");
// Without AVX512CD the expected paths still include avx512 but not avx512Vbmi2.
const CpuFeatures kAvx512NoCd = Machine("avx avx2 bmi1 bmi2 lzcnt avx512f avx512bw avx512vbmi2");
// Without AVX2 the level is avx, with bmi2 but no AVX-512 path.
const CpuFeatures kAvx512NoAvx2 =
    Machine("avx bmi1 bmi2 lzcnt avx512f avx512bw avx512cd avx512vbmi2");
// BMI2 is taken at the sse2 level when AVX is missing.
const CpuFeatures kBmi2NoAvx = Machine("bmi1 bmi2 lzcnt");
// AVX-512 without AVX, as no processor has it: the AVX-512 paths need the AVX one too.
const CpuFeatures kAvx512NoAvx =
    Machine("avx2 bmi1 bmi2 lzcnt avx512f avx512bw avx512cd avx512vbmi2");

// One machine, one RASQET_CPU value and the paths expected from ChooseCpuPaths for them.
struct ChoiceCase {
  const char* machineName;
  CpuFeatures machine;
  const char* setting;  // null: RASQET_CPU unset
  // In DescribeCpuPaths form: the level, a colon, then each path taken.
  const char* expected;
};

class CpuChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Comparing text instead of fields makes a failure print the whole choice at once.
TEST_P(CpuChoice, TakesThePathsOfTheMachineUpToTheLevel) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(DescribeCpuPaths(ChooseCpuPaths(c.machine, c.setting)), c.expected)
      << c.machineName << ", RASQET_CPU=" << (c.setting ? c.setting : "(unset)");
}

// On a machine with every feature, each level drops the paths above it: avx keeps avx2 and bmi2
// but neither AVX-512 path.
INSTANTIATE_TEST_SUITE_P(
    EachLevelCaps, CpuChoice,
    ::testing::Values(ChoiceCase{"everything", kEverything, nullptr,
                                 "avx512: sse2Colour avx avx2 bmi2 avx512 avx512Vbmi2"},
                      ChoiceCase{"everything", kEverything, "avx512",
                                 "avx512: sse2Colour avx avx2 bmi2 avx512 avx512Vbmi2"},
                      ChoiceCase{"everything", kEverything, "avx", "avx: sse2Colour avx avx2 bmi2"},
                      ChoiceCase{"everything", kEverything, "sse2", "sse2: sse2Colour"},
                      ChoiceCase{"everything", kEverything, "scalar", "scalar:"},
                      ChoiceCase{"SSE2 only", kSse2Only, nullptr, "sse2: sse2Colour"},
                      ChoiceCase{"SSE2 only", kSse2Only, "scalar", "scalar:"},
                      ChoiceCase{"AVX-512 without AVX", kAvx512NoAvx, "scalar", "scalar:"}));

// A word that names no level is ignored, whatever its likeness to one.
INSTANTIATE_TEST_SUITE_P(
    UnknownValuesCapNothing, CpuChoice,
    ::testing::Values(ChoiceCase{"everything", kEverything, "",
                                 "avx512: sse2Colour avx avx2 bmi2 avx512 avx512Vbmi2"},
                      ChoiceCase{"everything", kEverything, "AVX",
                                 "avx512: sse2Colour avx avx2 bmi2 avx512 avx512Vbmi2"},
                      ChoiceCase{"everything", kEverything, "avx2",
                                 "avx512: sse2Colour avx avx2 bmi2 avx512 avx512Vbmi2"},
                      ChoiceCase{"everything", kEverything, "avx ",
                                 "avx512: sse2Colour avx avx2 bmi2 avx512 avx512Vbmi2"},
                      ChoiceCase{"everything", kEverything, "none",
                                 "avx512: sse2Colour avx avx2 bmi2 avx512 avx512Vbmi2"},
                      ChoiceCase{"SSE2 only", kSse2Only, "sse4", "sse2: sse2Colour"}));

// A level above the machine's changes nothing: each path still needs all of its features.
INSTANTIATE_TEST_SUITE_P(
    MissingFeaturesFallBack, CpuChoice,
    ::testing::Values(
        ChoiceCase{"SSE2 only", kSse2Only, "avx", "sse2: sse2Colour"},
        ChoiceCase{"SSE2 only", kSse2Only, "avx512", "sse2: sse2Colour"},
        ChoiceCase{"AVX only", kAvxOnly, nullptr, "avx: sse2Colour avx"},
        ChoiceCase{"AVX only", kAvxOnly, "avx512", "avx: sse2Colour avx"},
        ChoiceCase{"AVX only", kAvxOnly, "sse2", "sse2: sse2Colour"},
        ChoiceCase{"AVX2 and BMI2", kAvx2Bmi2, "avx512", "avx: sse2Colour avx avx2 bmi2"},
        ChoiceCase{"no LZCNT", kNoLzcnt, nullptr, "avx: sse2Colour avx avx2"},
        ChoiceCase{"BMI1 without BMI2", kBmi1Only, nullptr, "avx: sse2Colour avx"},
        ChoiceCase{"AVX-512 without BW", kAvx512NoBw, "avx512", "avx: sse2Colour avx avx2 bmi2"},
        ChoiceCase{"AVX-512 without AVX2", kAvx512NoAvx2, nullptr, "avx: sse2Colour avx bmi2"},
        ChoiceCase{"AVX-512 without VBMI2", kAvx512NoVbmi2, nullptr,
                   "avx512: sse2Colour avx avx2 bmi2 avx512"},
        ChoiceCase{"AVX-512 without VBMI2", kAvx512NoVbmi2, "avx", "avx: sse2Colour avx avx2 bmi2"},
        ChoiceCase{"AVX-512 without CD", kAvx512NoCd, "avx512",
                   "avx512: sse2Colour avx avx2 bmi2 avx512"},
        ChoiceCase{"BMI2 without AVX", kBmi2NoAvx, nullptr, "sse2: sse2Colour bmi2"},
        ChoiceCase{"BMI2 without AVX", kBmi2NoAvx, "avx", "sse2: sse2Colour bmi2"},
        ChoiceCase{"BMI2 without AVX", kBmi2NoAvx, "sse2", "sse2: sse2Colour"},
        ChoiceCase{"AVX-512 without AVX", kAvx512NoAvx, nullptr, "sse2: sse2Colour bmi2"}));

// These are exactly the strings RASQET_CPU accepts; CpuOverride relies on them to decide whether a
// value names a level.
TEST(CpuChoice, LevelNamesAreTheVariablesValues) {
  EXPECT_STREQ(Quorvante::CpuLevelName(CpuLevel::kScalar), "scalar");
  EXPECT_STREQ(Quorvante::CpuLevelName(CpuLevel::kSse2), "sse2");
  EXPECT_STREQ(Quorvante::CpuLevelName(CpuLevel::kAvx), "avx");
  EXPECT_STREQ(Quorvante::CpuLevelName(CpuLevel::kAvx512), "avx512");
}

// A process started with RASQET_CPU set (or not) takes the paths ChooseCpuPaths gives for this
// processor and that value: the level named where the processor has it, else the processor's
// own.
class CpuOverride : public ::testing::TestWithParam<const char*> {};

// Runs the report program in a child process, so the variable is read at its start-up as it would
// be in real use.
TEST_P(CpuOverride, ProcessTakesTheChosenPaths) {
  const char* setting = GetParam();
  // Unset is treated as the empty string, which names no level.
  const std::string value = setting == nullptr ? "" : setting;
  // env -u removes an inherited RASQET_CPU; otherwise the value is shell-quoted so an empty value
  // or one with spaces reaches the child as written.
  const std::string command = setting == nullptr
                                  ? "env -u RASQET_CPU " CPU_PATHS_REPORT
                                  : "RASQET_CPU=" + ShellQuote(value) + " " + CPU_PATHS_REPORT;
  const CommandResult run = RunCommand(command);
  ASSERT_EQ(run.exitCode, 0) << command;

  // The expected paths are worked out in this process from the same detected features the child
  // sees.
  const Quorvante::CpuFeatures machine = Quorvante::DetectCpuFeatures();
  const Quorvante::CpuPaths expected = ChooseCpuPaths(machine, setting);
  // The level the processor reaches with no setting, used when the value names no level or one it
  // lacks.
  const std::string machineLevel = Quorvante::CpuLevelName(ChooseCpuPaths(machine, nullptr).level);
  // The child prints two newline-terminated lines: the path description, then the level name
  // alone.
  EXPECT_EQ(run.output,
            DescribeCpuPaths(expected) + "\n" + Quorvante::CpuLevelName(expected.level) + "\n")
      << command;

  // The named level where the processor reaches it; its own level otherwise.
  bool named = false, reached = false;
  // This loop checks the level apart from ChooseCpuPaths: a value counts only if it equals a level
  // name exactly, so SSE2 does not.
  for (const CpuLevel level :
       {CpuLevel::kScalar, CpuLevel::kSse2, CpuLevel::kAvx, CpuLevel::kAvx512}) {
    if (value == Quorvante::CpuLevelName(level)) {
      named = true;
      // Uses the ordering of CpuLevel: a named level counts as reached only if it is not above the
      // machine's own.
      reached = level <= ChooseCpuPaths(machine, nullptr).level;
    }
  }
  EXPECT_STREQ(Quorvante::CpuLevelName(expected.level),
               named && reached ? value.c_str() : machineLevel.c_str())
      << command;
}

// Covers each level name, unset, empty, an unknown word and a level name in the wrong case.
INSTANTIATE_TEST_SUITE_P(EachValue, CpuOverride,
                         ::testing::Values("scalar", "sse2", "avx", "avx512", nullptr, "", "avx3",
                                           "SSE2"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           // Test names may not be empty, so unset and empty values get the words
                           // unset and empty.
                           const std::string v = param.param == nullptr ? "unset" : param.param;
                           return v.empty() ? std::string("empty") : v;
                         });

}  // namespace
}  // namespace rasqet::test

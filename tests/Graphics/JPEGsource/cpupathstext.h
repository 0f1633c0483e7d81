// CpuPaths as one line of text, "avx: sse2Colour avx avx2 bmi2": the level, then each path
// taken. cpu_paths_report prints the process's own, which the tests compare with this.
#ifndef RASQET_TESTS_JPEGENCODER_CPUPATHSTEXT_H
#define RASQET_TESTS_JPEGENCODER_CPUPATHSTEXT_H

#include <string>
#include <utility>

#include "Graphics/JPEGsource/jpegcpu.h"

namespace rasqet::test {

inline std::string DescribeCpuPaths(const Quorvante::CpuPaths& p) {
  std::string text = std::string(Quorvante::CpuLevelName(p.level)) + ":";
  const std::pair<bool, const char*> paths[] = {{p.sse2Colour, "sse2Colour"},
                                                {p.avx, "avx"},
                                                {p.avx2, "avx2"},
                                                {p.bmi2, "bmi2"},
                                                {p.avx512, "avx512"},
                                                {p.avx512Vbmi2, "avx512Vbmi2"}};
  for (const auto& [taken, name] : paths) {
    if (taken) text += std::string(" ") + name;
  }
  return text;
}

}  // namespace rasqet::test

#endif

// Prints the paths this process takes (the Use functions the encoder branches on, under the
// RASQET_CPU it was started with) as DescribeCpuPaths does, then the level alone on a line:
//   cpu_paths_report
#include <cstdio>

#include "cpupathstext.h"

int main() {
  Quorvante::CpuPaths used;
  used.sse2Colour = Quorvante::UseSse2Colour();
  used.avx = Quorvante::UseAvx();
  used.avx2 = Quorvante::UseAvx2();
  used.bmi2 = Quorvante::UseBmi2();
  used.avx512 = Quorvante::UseAvx512();
  used.avx512Vbmi2 = Quorvante::UseAvx512Vbmi2();
  used.level = Quorvante::ChosenCpuPaths().level;
  std::printf("%s\n%s\n", rasqet::test::DescribeCpuPaths(used).c_str(),
              Quorvante::CpuLevelName(used.level));
  return 0;
}

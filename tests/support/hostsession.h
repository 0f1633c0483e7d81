// Runs rasqet-host on a session script for the end-to-end tests and captures its transcript
// and exit status.
#ifndef RASQET_TESTS_SUPPORT_HOSTSESSION_H
#define RASQET_TESTS_SUPPORT_HOSTSESSION_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/commandrunner.h"

namespace rasqet::test {

// A scratch directory of its own for each test.
inline std::string TestDir() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process number keeps runs of the same test apart (two build trees tested at once).
  std::string dir = ::testing::TempDir() + "standin_" + info->test_suite_name() + "_" +
                    info->name() + "_" + std::to_string(getpid());
  std::string command = "rm -rf " + ShellQuote(dir) + " && mkdir -p " + ShellQuote(dir);
  EXPECT_EQ(std::system(command.c_str()), 0);
  return dir;
}

// Runs the host on the module with the script in the directory; the registry lives there too
// unless the options name another.
inline CommandResult RunHost(const std::string& dir, const std::string& module,
                             const std::string& script,
                             const std::vector<std::string>& options = {}) {
  std::string scriptPath = dir + "/session.txt";
  std::ofstream(scriptPath) << script;
  std::string command = "cd " + ShellQuote(dir) + " && " + ShellQuote(RASQET_HOST) + " --module " +
                        ShellQuote(module) + " --registry " + ShellQuote(dir + "/registry.reg") +
                        " --script " + ShellQuote(scriptPath);
  for (const std::string& option : options) command += " " + ShellQuote(option);
  return RunCommand(command + " 2>&1 </dev/null");
}

// A binary PPM as rows of 0xRRGGBB.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int Count(uint32_t colour) const {
    int n = 0;
    for (uint32_t p : pixels) n += p == colour;
    return n;
  }
};

inline Picture ReadPpm(const std::string& path) {
  Picture picture;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> picture.width >> picture.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255) return Picture();
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  for (uint32_t& p : picture.pixels) {
    unsigned char rgb[3];
    in.read(reinterpret_cast<char*>(rgb), 3);
    p = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
  }
  if (!in) return Picture();
  return picture;
}

}  // namespace rasqet::test

#endif

// encode_batch JOBS: runs rasqet-encode's option parsing and writers once per line of JOBS
// (each line the arguments of one rasqet-encode call, separated by blanks), all in one
// process: under emulated wine every program start costs a minute, so the Windows build's
// byte comparison encodes its whole table in one start. Exit 1 if any job failed.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/encodeoptions.h"
#include "tools/encodewriters.h"
#include "tools/pnmreader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: encode_batch JOBS\n");
    return 2;
  }
  std::ifstream jobs(argv[1]);
  if (!jobs) {
    std::fprintf(stderr, "encode_batch: cannot read %s\n", argv[1]);
    return 2;
  }
  int failed = 0;
  std::string line;
  while (std::getline(jobs, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    if (args.empty()) continue;
    try {
      rasqet::EncodeOptions options = rasqet::ParseEncodeOptions(args);
      rasqet::WriteEncodedImage(options, rasqet::ReadPnm(options.input));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "encode_batch: %s: %s\n", line.c_str(), e.what());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}

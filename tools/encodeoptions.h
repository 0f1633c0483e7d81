// The command line of rasqet-encode.
#ifndef RASQET_TOOLS_ENCODEOPTIONS_H
#define RASQET_TOOLS_ENCODEOPTIONS_H

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace rasqet {

enum class OutputFormat { kBmp, kJpeg, kPng };

struct SamplingFactor {
  std::uint32_t horizontal = 1;
  std::uint32_t vertical = 1;
};

struct ScanEntry {
  std::uint32_t componentMask = 0;
  std::uint32_t spectralEnd = 0;
  std::uint32_t successiveApproximation = 0;
};

struct EncodeOptions {
  std::string input;  // empty with --sample
  std::string output;
  OutputFormat format = OutputFormat::kBmp;
  bool sample = false;  // encode the built-in sample raster instead of INPUT
  bool progress = false;

  // BMP
  std::int32_t bmpBits = 24;
  bool alpha = true;

  // JPEG
  bool qualitySet = false;
  std::uint32_t quality = 75;
  bool grayscale = false;
  bool progressive = false;
  std::uint32_t restartRows = 0;
  bool samplingSet = false;
  SamplingFactor sampling[3];  // Y, Cb, Cr
  bool commentSet = false;
  std::string comment;
  std::vector<ScanEntry> scans;

  // PNG
  std::int32_t pngLevel = 9;

  // JPEG threads, from the environment variable RASQET_THREADS: 0 (unset) = as many as the
  // machine has, else 1 to JpegEncoder::kMaxThreads.
  std::uint32_t threads = 0;

  // Each format option given, under its long name, as it was written ("-q 0"), so that a
  // message can name it.
  std::map<std::string, std::string> given;
  // The option as written, or its name when it was not given.
  std::string Given(const std::string& name) const;
};

// A command line that cannot be understood; its text says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line, and the threads from the environment (a value that is not a whole number
// from 1 to JpegEncoder::kMaxThreads is a UsageError).
EncodeOptions ParseEncodeOptions(const std::vector<std::string>& args);
// The threads variable's value (nullptr when unset) as a thread setting.
std::uint32_t ParseThreadsVariable(const char* value);
extern const char kThreadsVariable[];
extern const char kEncodeUsage[];

}  // namespace rasqet

#endif

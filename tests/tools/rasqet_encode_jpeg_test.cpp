// rasqet-encode writes JPEG files with the encoder's settings and reports its errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/commandrunner.h"
#include "support/jpegtestsupport.h"
#include "support/testfiles.h"

namespace rasqet::test {
namespace {

// environment: assignments put before the command ("NAME=value"), if any.
CommandResult Encode(const std::string& options, const std::string& output,
                     const std::string& environment = "") {
  return RunCommand(environment + " " + std::string(RASQET_ENCODE) + " " + options + " --sample " +
                    ShellQuote(output) + " 2>&1");
}

TEST(RasqetEncodeJpeg, WritesTheSampleWithDefaults) {
  const std::string out = ScratchFile("sample.jpg");
  const CommandResult result = Encode("", out);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  const auto decoded = JpegSupport::DecodeJpegStrict(ReadFileBytes(out));
  EXPECT_EQ(decoded.width, 320);
  EXPECT_EQ(decoded.height, 240);
  EXPECT_EQ(decoded.components, 3);
}

// A JPEG is coded from the rows of an input file as they are read, and from a raster when the
// input comes through a pipe: the bytes are the same, on one thread and on two, for every kind
// of file the encoder writes.
TEST(RasqetEncodeJpeg, FileRowsGiveTheBytesOfTheRaster) {
  // Odd sizes, so that the last MCU row and column are padded; samples of a smooth ramp with
  // a hatch of lines, so that blocks differ.
  auto write = [](const std::string& name, bool grey, int width, int height) {
    std::string body = std::string(grey ? "P5" : "P6") + " " + std::to_string(width) + " " +
                       std::to_string(height) + " 255\n";
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool line = (x + 2 * y) % 29 < 2;
        for (int channel = 0; channel < (grey ? 1 : 3); ++channel) {
          body += static_cast<char>(line ? 20 * channel : x + y * (channel + 1));
        }
      }
    }
    const std::string path = ScratchFile(name);
    std::ofstream(path, std::ios::binary) << body;
    return path;
  };
  const std::string inputs[] = {write("rows.ppm", false, 203, 77), write("rows.pgm", true, 61, 45)};
  const char* settings[] = {
      "",
      "--sampling 2x2,1x1,1x1 --restart-rows 1",
      "--progressive",
      "--progressive --sampling 2x2,1x1,1x1",
      "--grayscale",
      "--scan 2:63:0 --scan 12:63:0",  // two sequential scans: coded from whole planes
  };
  for (const std::string& input : inputs) {
    for (const char* options : settings) {
      for (const char* threads : {"1", "2"}) {
        const std::string environment = std::string("RASQET_THREADS=") + threads + " ";
        const std::string fromFile = ScratchFile("from-file.jpg");
        const std::string fromPipe = ScratchFile("from-pipe.jpg");
        const CommandResult file = RunCommand(environment + RASQET_ENCODE + " " + options + " " +
                                              ShellQuote(input) + " " + ShellQuote(fromFile));
        const CommandResult pipe =
            RunCommand("cat " + ShellQuote(input) + " | " + environment + RASQET_ENCODE + " " +
                       options + " /dev/stdin " + ShellQuote(fromPipe));
        ASSERT_EQ(file.exitCode, 0) << options << ": " << file.output;
        ASSERT_EQ(pipe.exitCode, 0) << options << ": " << pipe.output;
        EXPECT_TRUE(ReadFileBytes(fromFile) == ReadFileBytes(fromPipe))
            << input << " " << options << " on " << threads << " threads";
      }
    }
  }
}

TEST(RasqetEncodeJpeg, ScanEntriesReplaceThePlan) {
  const std::string out = ScratchFile("scans.jpeg");
  const CommandResult result =
      Encode("--progressive -q 90 --scan 14:0:1 --scan 2:63:0 --scan 4:63:0 --scan 8:63:0", out);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto file = JpegSupport::ReadJpegCoefficients(ReadFileBytes(out));
  EXPECT_TRUE(file.progressive);
  EXPECT_EQ(file.scanCount, 5);
}

TEST(RasqetEncodeJpeg, PassesTheOtherSettings) {
  const std::string out = ScratchFile("settings.jpg");
  const CommandResult result =
      Encode("--grayscale --restart-rows 2 --sampling 2x2,1x1,1x1 --comment 'a note'", out);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto file = JpegSupport::ReadJpegCoefficients(ReadFileBytes(out));
  ASSERT_EQ(file.components.size(), 1u);
  EXPECT_EQ(file.components[0].horizontalSampling, 2);
  EXPECT_EQ(file.restartInterval, 2u * 40u);
  ASSERT_EQ(file.comments.size(), 2u);
  EXPECT_EQ(file.comments[0], std::string("a note", 7));  // with its terminating zero
}

TEST(RasqetEncodeJpeg, LibraryErrorsExitWithTheirMessage) {
  struct Failure {
    const char* options;
    const char* message;
  };
  const std::string out = ScratchFile("failed.jpg");
  for (const Failure f :
       {Failure{"--scan 2:0:0", ": Not all components specified in scans\n"},
        Failure{"-q 0", "-q 0: Value Out of Range\n"},
        Failure{"--sampling 5x1,1x1,1x1",
                "--sampling 5x1,1x1,1x1: Invalid Horizontal Sampling Frequency\n"},
        Failure{"--progressive --scan 14:0:14", ": Successive Approximation too large\n"}}) {
    const CommandResult result = Encode(f.options, out);
    EXPECT_EQ(result.exitCode, 1) << f.options;
    // Errors of the write name the file, errors of an option the option.
    const std::string subject = f.message[0] == ':' ? out : "";
    EXPECT_EQ(result.output, "rasqet-encode: " + subject + f.message);
  }
}

// RASQET_THREADS sets the threads; the file is the same whatever it says, and a value that
// is not a thread count stops the tool before it writes anything.
TEST(RasqetEncodeJpeg, ThreadsVariable) {
  const std::string reference = ScratchFile("threads-unset.jpg");
  ASSERT_EQ(Encode("--progressive", reference).exitCode, 0);
  const std::vector<std::uint8_t> expected = ReadFileBytes(reference);
  for (const char* value : {"1", "2", "64"}) {
    const std::string out = ScratchFile("threads.jpg");
    const CommandResult result =
        Encode("--progressive", out, std::string("RASQET_THREADS=") + value);
    EXPECT_EQ(result.exitCode, 0) << value << ": " << result.output;
    EXPECT_TRUE(ReadFileBytes(out) == expected) << value;
  }
  struct Refusal {
    const char* value;
    const char* message;
  };
  for (const Refusal r : {Refusal{"0", "RASQET_THREADS: '0' is out of range"},
                          Refusal{"65", "RASQET_THREADS: '65' is out of range"},
                          Refusal{"-2", "RASQET_THREADS: '-2' is not a valid number"},
                          Refusal{"two", "RASQET_THREADS: 'two' is not a valid number"},
                          Refusal{"''", "RASQET_THREADS needs a number"}}) {
    const std::string out = ScratchFile("refused.jpg");
    std::filesystem::remove(out);
    const CommandResult result = Encode("", out, std::string("RASQET_THREADS=") + r.value);
    EXPECT_EQ(result.exitCode, 2) << r.value;
    EXPECT_EQ(result.output.rfind(std::string("rasqet-encode: ") + r.message + "\n", 0), 0u)
        << result.output;
    EXPECT_FALSE(std::filesystem::exists(out)) << r.value;
  }
}

}  // namespace
}  // namespace rasqet::test

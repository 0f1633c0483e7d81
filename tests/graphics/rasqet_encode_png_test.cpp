// rasqet-encode writing PNG through the module's PNG writer: the pixels Pillow reads, the
// level, the progress texts and a failed write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commandrunner.h"
#include "testfiles.h"

namespace rasqet {
namespace {

using test::ReadFileBytes;
using test::RunCommand;
using test::ScratchFile;
using test::ShellQuote;

// Runs the encoder with these arguments; 2>&1 folds its error text into result.output, so the
// message tests can compare it.
test::CommandResult Encode(const std::string& args) {
  return RunCommand(ShellQuote(RASQET_ENCODE) + " " + args + " 2>&1");
}

std::string WriteFile(const std::string& name, const std::string& body) {
  const std::string path = ScratchFile(name);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the encoder reads it.
  std::ofstream(path, std::ios::binary) << body;
  return path;
}

TEST(RasqetEncodePng, PillowReadsThePixels) {
  // A binary PPM of 3 columns by 2 rows with maxval 255, then 18 sample bytes, three per pixel,
  // expected back below in row order.
  const std::string input = WriteFile("rgb.ppm", std::string("P6\n3 2\n255\n") +
                                                     "\x01\x02\x03\x04\x05\x06\x07\x08\x09"
                                                     "\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12");
  const std::string output = ScratchFile("rgb.png");
  auto result = Encode(ShellQuote(input) + " " + ShellQuote(output));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  result =
      RunCommand(std::string(PYTHON3) + " " + ShellQuote(PILLOW_DUMP) + " " + ShellQuote(output));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, "3 2 RGB\n010203 040506 070809\n0a0b0c 0d0e0f 101112\n");

  // Grey input becomes grey RGB.
  const std::string grey = WriteFile("grey.pgm", std::string("P5\n2 1\n255\n\x10\xF0"));
  ASSERT_EQ(Encode(ShellQuote(grey) + " " + ShellQuote(output)).exitCode, 0);
  result =
      RunCommand(std::string(PYTHON3) + " " + ShellQuote(PILLOW_DUMP) + " " + ShellQuote(output));
  // Each grey byte comes back in all three channels, 0x10 as 101010.
  EXPECT_EQ(result.output, "2 1 RGB\n101010 f0f0f0\n");
}

// The zlib header of the first IDAT names the level class: 0 fastest, 2 default, 3 maximum.
TEST(RasqetEncodePng, LevelOption) {
  const struct {
    const char* level;
    int levelClass;
  } kCases[] = {{"1", 0}, {"-1", 2}, {"9", 3}};
  for (const auto& c : kCases) {
    const std::string output = ScratchFile(std::string("level") + c.level + ".png");
    ASSERT_EQ(
        Encode(std::string("--png-level ") + c.level + " --sample " + ShellQuote(output)).exitCode,
        0);
    const auto bytes = ReadFileBytes(output);
    // Signature 8, IHDR 25, gAMA 16, pHYs 21, then IDAT's length and type.
    ASSERT_GT(bytes.size(), 80u);
    EXPECT_EQ(std::string(bytes.begin() + 74, bytes.begin() + 78), "IDAT");
    // Offsets 8 + 25 + 16 + 21 = 70 put IDAT's type at 74..77, so byte 78 is the zlib CMF and 79
    // the FLG byte, whose top two bits (>> 6) hold the level class.
    EXPECT_EQ(bytes[79] >> 6, c.levelClass) << c.level;
  }
}

TEST(RasqetEncodePng, ProgressShowsTheStatusLineTexts) {
  // One column by four rows of 'x' bytes: one progress line per row, 0, 25, 50 and 75 percent.
  const std::string input =
      WriteFile("four.ppm", std::string("P6\n1 4\n255\n") + std::string(12, 'x'));
  const auto result =
      Encode("--progress " + ShellQuote(input) + " " + ShellQuote(ScratchFile("four.png")));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output,
            "Saving PNG file...\nSaving PNG file... 0%\nSaving PNG file... 25%\n"
            "Saving PNG file... 50%\nSaving PNG file... 75%\n");
}

TEST(RasqetEncodePng, FailedWritesExitWithOne) {
  // The folder none does not exist, so the open fails; exit code 1 and one message line are all
  // that is printed.
  const auto result = Encode("--sample " + ShellQuote(ScratchFile("none/x.png")));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Error saving PNG file!\n");
  // /dev/full can be opened but refuses writes, so a link to it makes the write fail after the
  // open; the check is skipped where the device is absent.
  if (std::filesystem::exists("/dev/full")) {
    const std::string link = ScratchFile("full.png");
    std::filesystem::create_symlink("/dev/full", link);
    EXPECT_EQ(Encode("--sample " + ShellQuote(link)).exitCode, 1);
  }
}

}  // namespace
}  // namespace rasqet

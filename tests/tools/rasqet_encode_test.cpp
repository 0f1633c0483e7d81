// rasqet-encode as people run it: exit codes, messages and the files it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "Graphics/bmpencoder.h"
#include "support/commandrunner.h"
#include "support/testfiles.h"
#include "tools/pnmreader.h"
#include "tools/sampleraster.h"

namespace rasqet {
namespace {

using test::ReadFileBytes;
using test::RunCommand;
using test::ScratchDir;
using test::ScratchFile;
using test::ShellQuote;

// Runs the tool with stderr folded into the captured output.
test::CommandResult Encode(const std::string& args) {
  // Stderr is folded into the output after the arguments, so the captured output holds the
  // messages and progress reports; RASQET_ENCODE is quoted so the shell takes the tool's path as
  // one word.
  return RunCommand(ShellQuote(RASQET_ENCODE) + " " + args + " 2>&1");
}

// The stream is a temporary that is closed and flushed at the end of the statement, so the bytes
// are on disk before the path is returned.
std::string WritePpm(const std::string& name, const std::string& body) {
  const std::string path = ScratchFile(name);
  std::ofstream(path, std::ios::binary) << body;
  return path;
}

// The tool's BMP at each depth must equal, byte for byte, what the library encoder writes from the
// same file read by ReadPnm, so the tool adds nothing of its own to a BMP.
TEST(RasqetEncode, PpmToBmpMatchesTheEncoder) {
  const std::string input = WritePpm("in.ppm", std::string("P6\n3 2\n255\n") +
                                                   "\x01\x02\x03\x04\x05\x06\x07\x08\x09"
                                                   "\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12");
  for (int bits : {16, 24, 32}) {
    // The upper-case .BMP extension checks that the format is chosen regardless of case.
    const std::string output = ScratchFile("out" + std::to_string(bits) + ".BMP");
    const auto result = Encode("--bmp-bits " + std::to_string(bits) + " " + ShellQuote(input) +
                               " " + ShellQuote(output));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string reference = ScratchFile("ref" + std::to_string(bits) + ".bmp");
    Quorvante::BmpEncoder encoder;
    encoder.SetBitsPerPixel(bits);
    encoder.WriteImageFile(reference, ReadPnm(input));
    EXPECT_EQ(ReadFileBytes(output), ReadFileBytes(reference)) << bits;
  }
}

TEST(RasqetEncode, NoAlphaClearsTheMask) {
  const std::string output = ScratchFile("noalpha.bmp");
  ASSERT_EQ(Encode("--bmp-bits 32 --no-alpha --sample " + ShellQuote(output)).exitCode, 0);
  const auto bytes = ReadFileBytes(output);
  ASSERT_GT(bytes.size(), 70u);
  // The 14-byte file header is followed by the info header, whose alpha mask field starts 52 bytes
  // in, so the mask is bytes 66 to 69; the size check keeps those indexes inside the file.
  EXPECT_EQ(bytes[66] | bytes[67] | bytes[68] | bytes[69], 0);
}

TEST(RasqetEncode, ProgressReports) {
  const std::string output = ScratchFile("progress.bmp");
  const auto result = Encode("--progress --bmp-bits 32 --sample " + ShellQuote(output));
  ASSERT_EQ(result.exitCode, 0);
  // The sample picture is coded in one pass, reported at 0 and at 100.
  EXPECT_EQ(result.output, "1/1 0\n1/1 100\n");
}

// Code 1 cases come from the library or the system and are compared whole; code 2 cases are
// command-line or input errors, where only the quoted fragment must appear.
TEST(RasqetEncode, ErrorsAndTheirExitCodes) {
  const std::string good = WritePpm("good.ppm", std::string("P6 1 1 255\n") + "abc");
  // This header asks for 2 by 2 colour pixels, 12 bytes, but only 3 follow; good's 1 by 1 pixel
  // needs exactly its 3.
  const std::string truncated = WritePpm("short.ppm", std::string("P6 2 2 255\n") + "abc");
  const std::string missingDir = ScratchFile("no-such-dir/x.bmp");
  // In order: 8 bits is refused by the BMP encoder; the output folder does not exist; a trailing
  // slash and .gif give no known extension; -q is a JPEG option given for BMP output; the input is
  // short; the input is absent; the option is unknown.
  struct Case {
    std::string args;
    int exitCode;
    std::string message;  // expected on stderr
  } cases[] = {
      {"--bmp-bits 8 " + ShellQuote(good) + " " + ScratchFile("x.bmp"), 1,
       "rasqet-encode: --bmp-bits 8: Invalid Bit Depth\n"},
      {ShellQuote(good) + " " + ShellQuote(missingDir), 1,
       "rasqet-encode: " + missingDir + ": Cannot Open Input File " + missingDir +
           "\nrasqet-encode: " + missingDir + ": No such file or directory\n"},
      {ShellQuote(good) + " " + ShellQuote(ScratchDir().string() + "/"), 2,
       "cannot tell the format"},
      {"-q 90 " + ShellQuote(good) + " " + ScratchFile("x.bmp"), 2,
       "-q 90 does not apply to BMP output"},
      {ShellQuote(truncated) + " " + ScratchFile("y.bmp"), 2, "file is truncated"},
      {ShellQuote(ScratchFile("absent.ppm")) + " " + ScratchFile("z.bmp"), 2, "cannot open"},
      {ShellQuote(good) + " " + ScratchFile("x.gif"), 2, "cannot tell the format"},
      {"--frobnicate " + ShellQuote(good) + " " + ScratchFile("x.bmp"), 2, "unknown option"},
  };
  for (const Case& c : cases) {
    const auto result = Encode(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args << "\n" << result.output;
    // Exit code 1 output must be exactly the message lines, including the second line with the
    // system's reason.
    if (c.exitCode == 1) {
      EXPECT_EQ(result.output, c.message) << c.args;
    } else {
      EXPECT_NE(result.output.find(c.message), std::string::npos) << c.args << "\n"
                                                                  << result.output;
    }
  }
}

// Each output error names the file, each option error the option as it was given.
TEST(RasqetEncode, MessagesNameTheFileOrOption) {
  // A folder named like a JPEG output passes the format check, so the failure comes from opening
  // it.
  const std::string folder = ScratchFile("folder.jpg");
  std::filesystem::create_directories(folder);
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--sample " + ShellQuote(folder),
       "rasqet-encode: " + folder + ": Cannot Open Input File Is a directory\nrasqet-encode: " +
           folder + ": Is a directory\n"},
      {"--quality 0 --sample x.jpg", "rasqet-encode: --quality 0: Value Out of Range\n"},
      {"--comment " + std::string(65533, 'c') + " --sample x.jpg",
       "rasqet-encode: --comment: Comment Too Long\n"},
  };
  // The option case shows "--quality 0" named as written; the comment case is named by the bare
  // option without its 65533-character text; substr(0, 80) keeps failure reports short too.
  for (const Case& c : cases) {
    const auto result = Encode(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.args.substr(0, 80);
    EXPECT_EQ(result.output, c.message) << c.args.substr(0, 80);
  }
}

TEST(RasqetEncode, DoubleDashEndsTheOptions) {
  const std::string input = WritePpm("-dash.ppm", std::string("P6 1 1 255\n") + "abc");
  const std::string output = ScratchFile("-dash.bmp");
  const auto result = Encode("--bmp-bits 32 -- " + ShellQuote(input) + " " + ShellQuote(output));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // Names beginning with '-' are taken as files only because of the "--"; a 1-pixel 32-bit BMP is
  // a 14-byte file header, a 108-byte info header and 4 bytes of pixel.
  EXPECT_EQ(ReadFileBytes(output).size(), 14u + 108u + 4u);
}

// Headers that promise more than the file holds, or more than a number can hold, are refused
// before memory is taken for them, from a file or from a pipe.
TEST(RasqetEncode, HostileHeadersAreRefused) {
  // The header promises 500000000 by 1 colour pixels, 1.5 GB, but 3 bytes follow. From the file,
  // the size check refuses it before any raster; through the pipe, chunks are read before the
  // raster is made, so the short read stops it first.
  const std::string huge = WritePpm("huge.ppm", std::string("P6\n500000000 1\n255\n\x10\x20\x30"));
  // 4294967297 is 2 to the 32nd plus 1, which would wrap to 1 in 32 bits; the header reader stops
  // once the value passes the int32 maximum.
  const std::string wraps = WritePpm("wraps.ppm", std::string("P6\n4294967297 1\n255\nabc"));
  // 4294967320 is 2 to the 32nd plus 24, which a 32-bit cast would make 24; ParseInt32 checks it
  // in 64 bits first.
  struct Case {
    std::string command;
    std::string message;
  } cases[] = {
      {ShellQuote(RASQET_ENCODE) + " " + ShellQuote(huge) + " " + ScratchFile("h.jpg"),
       "file is truncated"},
      {"cat " + ShellQuote(huge) + " | " + ShellQuote(RASQET_ENCODE) + " /dev/stdin " +
           ScratchFile("h.jpg"),
       "file is truncated"},
      {ShellQuote(RASQET_ENCODE) + " " + ShellQuote(wraps) + " " + ScratchFile("w.jpg"),
       "width too large"},
      {ShellQuote(RASQET_ENCODE) + " --bmp-bits 4294967320 --sample " + ScratchFile("w.bmp"),
       "out of range"},
  };
  for (const Case& c : cases) {
    // The commands are spelled out whole because one of them pipes into the tool; all four must
    // exit with 2.
    const auto result = RunCommand(c.command + " 2>&1");
    EXPECT_EQ(result.exitCode, 2) << c.command << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  // A refused JPEG run must leave no output file behind.
  EXPECT_FALSE(std::filesystem::exists(ScratchFile("h.jpg")));
}

// Under ASan the sanitizer's own reservations do not fit an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
#define RASQET_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RASQET_ADDRESS_SANITIZER 1
#endif
#endif

TEST(RasqetEncode, OutOfMemoryIsReported) {
#if defined(RASQET_ADDRESS_SANITIZER)
  GTEST_SKIP() << "an address-space limit does not suit the sanitizer";
#else
  // A sparse file: the header promises 144 MB of grey samples and the file holds them. The
  // 576 MB raster a BMP is made from does not fit in 300 MB of address space; a JPEG is coded
  // from the file's rows as they are read and needs no raster.
  const std::string input = WritePpm("vast.pgm", "P5 12000 12000 255\n");
  // 12000 by 12000 is 144000000 one-byte samples; the size adds room for the 19-byte header, so
  // every sample is present and the file passes the truncation check.
  std::filesystem::resize_file(input, 144000000 + 20);
  auto encode = [&](const std::string& output) {
    // ulimit -v counts kilobytes, so 300000 caps the tool's address space near 300 MB; it is set
    // in the same shell line that starts the tool.
    return RunCommand("ulimit -v 300000; " + ShellQuote(RASQET_ENCODE) + " " + ShellQuote(input) +
                      " " + ScratchFile(output) + " 2>&1");
  };
  const auto bmp = encode("vast.bmp");
  EXPECT_EQ(bmp.exitCode, 1) << bmp.output;
  EXPECT_EQ(bmp.output, "rasqet-encode: out of memory\n");
  const auto jpeg = encode("vast.jpg");
  EXPECT_EQ(jpeg.exitCode, 0) << jpeg.output;
  // EXPECT does not return early, so the large file is removed even when a check above fails.
  std::filesystem::remove(input);
#endif
}

// A folder of its own with one file "k" + extension holding "precious": whatever fails, the
// file keeps its text and no other file appears.
class KeepsTheOldFile : public ::testing::Test {
 protected:
  std::string Target(const std::string& extension, const std::string& stem = "k") {
    // The folder is named after the test, the extension and the stem's length, e.g.
    // RefusedSettings/.jpg1 for stem k, so each pair gets a folder of its own and
    // ExpectUntouched's count of one file holds.
    folder = test::ScratchDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name() /
             (extension + std::to_string(stem.size()));
    std::filesystem::create_directories(folder);
    const std::string target = (folder / (stem + extension)).string();
    std::ofstream(target) << "precious\n";
    return target;
  }
  void ExpectUntouched(const std::string& target, const std::string& what) {
    const auto bytes = ReadFileBytes(target);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "precious\n") << what;
    int files = 0;
    // Only files are counted; any leftover beside the target makes the count more than 1.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      files += !entry.is_directory();
    EXPECT_EQ(files, 1) << what;
  }
  std::filesystem::path folder;
};

TEST_F(KeepsTheOldFile, RefusedSettings) {
  // The file is complete, so reading succeeds and the refusal must come from the encoder.
  const std::string tooWide =
      WritePpm("too-wide.pgm", "P5 65536 1 255\n" + std::string(65536, '\x40'));
  const char* refused[] = {
      "--sampling 3x3,1x1,1x1 --sample",      // too many data units in an MCU
      "--progressive --scan 2:0:1 --sample",  // a plan that leaves components out
      "--restart-rows 65536 --sample",        // restart interval over 16 bits
  };
  const std::string target = Target(".jpg");
  for (const char* args : refused) {
    const auto result = Encode(std::string(args) + " " + ShellQuote(target));
    EXPECT_EQ(result.exitCode, 1) << args << "\n" << result.output;
    // rfind at position 0 matches only at the start, so this checks that the message begins with
    // the tool's name and the target.
    EXPECT_EQ(result.output.rfind("rasqet-encode: " + target + ": ", 0), 0u) << result.output;
    ExpectUntouched(target, args);
  }
  const auto result = Encode(ShellQuote(tooWide) + " " + ShellQuote(target));
  EXPECT_EQ(result.output, "rasqet-encode: " + target + ": Image Too Large\n");
  ExpectUntouched(target, "65536 pixels wide");
}

// The system refuses to let the file grow past 100 blocks; the write fails midway. Names up to
// the longest the system takes keep their file too.
TEST_F(KeepsTheOldFile, WriteCutShort) {
  std::string noise = "P6 512 512 255\n";
  std::uint32_t state = 1;
  // 512 times 512 times 3 samples, each the top byte of a fixed multiply-add recurrence started at
  // 1, so the input is the same on every run.
  for (int i = 0; i < 512 * 512 * 3; ++i) {
    state = state * 1664525u + 1013904223u;
    noise += static_cast<char>(state >> 24);
  }
  const std::string input = WritePpm("noise.ppm", noise);
  // The 251-character stem plus a four-character extension makes a 255-character name.
  for (const std::string& stem : {std::string("k"), std::string(251, 'n')}) {
    for (const char* extension : {".jpg", ".bmp"}) {
      const std::string target = Target(extension, stem);
      // With SIGXFSZ ignored, a write past the ulimit -f limit fails with EFBIG (File too large)
      // instead of killing the tool; the parentheses keep the trap and the limit to this one run.
      const auto result = RunCommand("(trap '' XFSZ; ulimit -f 100; " + ShellQuote(RASQET_ENCODE) +
                                     " " + ShellQuote(input) + " " + ShellQuote(target) + ") 2>&1");
      EXPECT_EQ(result.exitCode, 1) << extension;
      EXPECT_EQ(result.output, "rasqet-encode: " + target +
                                   ": Cannot Write Output File\nrasqet-encode: " + target +
                                   ": File too large\n");
      ExpectUntouched(target, extension);
    }
  }
}

TEST(RasqetEncode, SampleIsTheBuiltInPicture) {
  const std::string output = ScratchFile("sample.bmp");
  // With no options, the tool's BMP of the sample must equal what an encoder with no settings
  // writes from MakeSampleRaster.
  ASSERT_EQ(Encode("--sample " + ShellQuote(output)).exitCode, 0);
  const std::string reference = ScratchFile("sample-ref.bmp");
  Quorvante::BmpEncoder().WriteImageFile(reference, MakeSampleRaster());
  EXPECT_EQ(ReadFileBytes(output), ReadFileBytes(reference));
}

// PNG goes through the library's PNG encoder, as the module's does.
TEST(RasqetEncodePng, PillowReadsThePixels) {
  const std::string input = WritePpm("rgb.ppm", std::string("P6\n3 2\n255\n") +
                                                    "\x01\x02\x03\x04\x05\x06\x07\x08\x09"
                                                    "\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12");
  const std::string output = ScratchFile("rgb.png");
  auto result = Encode(ShellQuote(input) + " " + ShellQuote(output));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  result =
      RunCommand(std::string(PYTHON3) + " " + ShellQuote(PILLOW_DUMP) + " " + ShellQuote(output));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The dump prints width, height and mode, then each row's pixels in hex; each pixel must hold
  // its three PPM samples in order.
  EXPECT_EQ(result.output, "3 2 RGB\n010203 040506 070809\n0a0b0c 0d0e0f 101112\n");

  // Grey input becomes grey RGB.
  const std::string grey = WritePpm("grey.pgm", std::string("P5\n2 1\n255\n\x10\xF0"));
  ASSERT_EQ(Encode(ShellQuote(grey) + " " + ShellQuote(output)).exitCode, 0);
  result =
      RunCommand(std::string(PYTHON3) + " " + ShellQuote(PILLOW_DUMP) + " " + ShellQuote(output));
  // Each grey sample is repeated into red, green and blue: 0x10 becomes 101010.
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
    // The chunks before IDAT total 70 bytes, so its type is at 74 to 77 and the zlib header at 78
    // and 79; the top two bits of byte 79 are the level class.
    EXPECT_EQ(bytes[79] >> 6, c.levelClass) << c.level;
  }
}

TEST(RasqetEncodePng, ProgressShowsTheStatusLineTexts) {
  const std::string input =
      WritePpm("four.ppm", std::string("P6\n1 4\n255\n") + std::string(12, 'x'));
  const auto result =
      Encode("--progress " + ShellQuote(input) + " " + ShellQuote(ScratchFile("four.png")));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The first line comes from WritePng before encoding; for this four-row picture the callback
  // then reports 0, 25, 50 and 75, and no 100.
  EXPECT_EQ(result.output,
            "Saving PNG file...\nSaving PNG file... 0%\nSaving PNG file... 25%\n"
            "Saving PNG file... 50%\nSaving PNG file... 75%\n");
}

TEST(RasqetEncodePng, FailedWritesExitWithOne) {
  const auto result = Encode("--sample " + ShellQuote(ScratchFile("none/x.png")));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "rasqet-encode: " + ScratchFile("none/x.png") +
                               ": Error saving PNG file!\nrasqet-encode: " +
                               ScratchFile("none/x.png") + ": No such file or directory\n");
  // Writes to /dev/full fail on Linux, so a symlink to it makes the encoder's write fail; where
  // the device is absent the check is skipped.
  if (std::filesystem::exists("/dev/full")) {
    const std::string link = ScratchFile("full.png");
    std::filesystem::create_symlink("/dev/full", link);
    EXPECT_EQ(Encode("--sample " + ShellQuote(link)).exitCode, 1);
  }
}

}  // namespace
}  // namespace rasqet

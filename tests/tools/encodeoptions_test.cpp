// The rasqet-encode command line: formats by extension, every option, and usage errors.
#include "tools/encodeoptions.h"

#include <gtest/gtest.h>

namespace rasqet {
namespace {

EncodeOptions Parse(std::vector<std::string> args) {
  return ParseEncodeOptions(args);
}

TEST(EncodeOptions, FormatFollowsTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    OutputFormat format;
  } cases[] = {{"a.bmp", OutputFormat::kBmp},  {"a.BMP", OutputFormat::kBmp},
               {"a.jpg", OutputFormat::kJpeg}, {"dir.x/a.JpEg", OutputFormat::kJpeg},
               {"a.png", OutputFormat::kPng},  {"a.b.PNG", OutputFormat::kPng}};
  // The input comes first and the output second; the format is chosen by the last extension alone,
  // in any letter case.
  for (const Case& c : cases) EXPECT_EQ(Parse({"in.ppm", c.name}).format, c.format) << c.name;
  // "a.bmp.txt" shows that only the final extension counts, and "bmp" with no dot has no extension
  // at all.
  for (const char* bad : {"a.gif", "a", "bmp", "a.bmp.txt"}) {
    EXPECT_THROW(Parse({"in.ppm", bad}), UsageError) << bad;
  }
}

TEST(EncodeOptions, EveryOption) {
  // "hello world" is one argument here, so the comment keeps its blank.
  const EncodeOptions o = Parse({"-q", "90", "--grayscale", "--progressive", "--restart-rows", "3",
                                 "--sampling", "2x2,1x1,1x1", "--comment", "hello world", "--scan",
                                 "2:0:1", "--scan", "14:63:0", "--progress", "in.pgm", "out.jpg"});
  EXPECT_EQ(o.input, "in.pgm");
  EXPECT_EQ(o.output, "out.jpg");
  EXPECT_TRUE(o.qualitySet);
  EXPECT_EQ(o.quality, 90u);
  EXPECT_TRUE(o.grayscale);
  EXPECT_TRUE(o.progressive);
  EXPECT_EQ(o.restartRows, 3u);
  ASSERT_TRUE(o.samplingSet);
  EXPECT_EQ(o.sampling[0].horizontal, 2u);
  EXPECT_EQ(o.sampling[0].vertical, 2u);
  EXPECT_EQ(o.sampling[2].horizontal, 1u);
  EXPECT_EQ(o.comment, "hello world");
  ASSERT_EQ(o.scans.size(), 2u);
  // A scan is written mask:spectral end:successive approximation, so "2:0:1" gives mask 2 and
  // approximation 1, and "14:63:0" gives spectral end 63.
  EXPECT_EQ(o.scans[0].componentMask, 2u);
  EXPECT_EQ(o.scans[0].successiveApproximation, 1u);
  EXPECT_EQ(o.scans[1].spectralEnd, 63u);
  EXPECT_TRUE(o.progress);

  const EncodeOptions bmp = Parse({"--bmp-bits", "16", "--no-alpha", "in.ppm", "out.bmp"});
  EXPECT_EQ(bmp.bmpBits, 16);
  EXPECT_FALSE(bmp.alpha);
  // A value that starts with a dash is still taken as the option's value.
  EXPECT_EQ(Parse({"--png-level", "-1", "in.ppm", "out.png"}).pngLevel, -1);
}

TEST(EncodeOptions, DefaultsAndSample) {
  // With --sample the only file given is the output, and the input stays empty.
  const EncodeOptions o = Parse({"--sample", "out.bmp"});
  EXPECT_TRUE(o.sample);
  EXPECT_TRUE(o.input.empty());
  EXPECT_EQ(o.bmpBits, 24);
  EXPECT_TRUE(o.alpha);
  EXPECT_EQ(o.quality, 75u);
  EXPECT_EQ(o.pngLevel, 9);
  EXPECT_TRUE(o.scans.empty());
}

TEST(EncodeOptions, OptionsAreNamedAsGiven) {
  const EncodeOptions o = Parse({"-q", "0", "--sampling", "5x1,1x1,1x1", "in.ppm", "a.jpg"});
  // Given reports an option as it was spelled, short form and value included; for an option not
  // given it returns the long name.
  EXPECT_EQ(o.Given("--quality"), "-q 0");
  EXPECT_EQ(o.Given("--sampling"), "--sampling 5x1,1x1,1x1");
  EXPECT_EQ(o.Given("--comment"), "--comment");  // not given: its name
}

TEST(EncodeOptions, DoubleDashEndsTheOptions) {
  // After "--" arguments that start with dashes are file names, while options before it still
  // apply.
  const EncodeOptions o = Parse({"--png-level", "-1", "--", "-in.ppm", "--sample.png"});
  EXPECT_FALSE(o.sample);
  EXPECT_EQ(o.input, "-in.ppm");
  EXPECT_EQ(o.output, "--sample.png");
  EXPECT_EQ(o.pngLevel, -1);
}

TEST(EncodeOptions, UsageErrors) {
  // Each case must throw UsageError: missing or extra files, an input with --sample, unknown
  // options, a missing value, malformed numbers, numbers too large for the setting (4294967320
  // would wrap to 24 in 32 bits), and options of another format.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"in.ppm"},
      {"in.ppm", "a.bmp", "b.bmp"},
      {"--sample", "in.ppm", "a.bmp"},
      {"--bogus", "in.ppm", "a.bmp"},
      {"in.ppm", "a.bmp", "-q"},
      {"-q", "x", "in.ppm", "a.jpg"},
      {"-q", "-5", "in.ppm", "a.jpg"},
      {"-q", "99999999999", "in.ppm", "a.jpg"},
      {"--sampling", "2x2,1x1", "in.ppm", "a.jpg"},
      {"--sampling", "22,1x1,1x1", "in.ppm", "a.jpg"},
      {"--scan", "2:0", "in.ppm", "a.jpg"},
      {"--scan", "2:a:0", "in.ppm", "a.jpg"},
      {"--png-level", "nine", "in.ppm", "a.png"},
      // Numbers the setting cannot hold, and numbers written loosely.
      {"--bmp-bits", "4294967320", "in.ppm", "a.bmp"},
      {"--png-level", "2147483648", "in.ppm", "a.png"},
      {"--png-level", "-2147483649", "in.ppm", "a.png"},
      {"--restart-rows", "4294967296", "in.ppm", "a.jpg"},
      {"--sampling", "4294967297x1,1x1,1x1", "in.ppm", "a.jpg"},
      {"--scan", "2:0:99999999999999999999", "in.ppm", "a.jpg"},
      {"-q", " 5", "in.ppm", "a.jpg"},
      {"-q", "+5", "in.ppm", "a.jpg"},
      {"-q", "5 ", "in.ppm", "a.jpg"},
      // Options of another format.
      {"-q", "90", "in.ppm", "a.bmp"},
      {"--no-alpha", "in.ppm", "a.jpg"},
      {"--bmp-bits", "16", "in.ppm", "a.png"},
      {"--png-level", "1", "in.ppm", "a.jpg"},
      {"--grayscale", "in.ppm", "a.png"},
      {"--scan", "14:0:0", "in.ppm", "a.bmp"},
      {"--", "-q", "90", "a.jpg"},  // after --, -q is a file: three files
  };
  for (const auto& args : cases) {
    std::string joined;
    // The joined arguments only label a failing case in the test output.
    for (const auto& a : args) joined += a + " ";
    EXPECT_THROW(Parse(args), UsageError) << joined;
  }
}

}  // namespace
}  // namespace rasqet

// rasqet-host --export: a picture of a drawing in one command, made by the module's own
// commands, so it is the picture a session makes; exit status 0 only when the file is whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/commandrunner.h"
#include "support/hostsession.h"
#include "support/pngtestsupport.h"
#include "support/testfiles.h"

namespace {

using rasqet::test::CommandResult;
using rasqet::test::ReadFileBytes;
using rasqet::test::RunCommand;
using rasqet::test::RunHost;
using rasqet::test::ShellQuote;
using rasqet::test::TestDir;

const std::string kPlan = std::string(STANDIN_TEST_DATA) + "/plan.dxf";

CommandResult Export(const std::string& dir, const std::string& arguments) {
  return RunCommand("cd " + ShellQuote(dir) + " && " + ShellQuote(RASQET_HOST) + " --module " +
                    ShellQuote(RASQET_MODULE) + " " + arguments + " 2>&1 </dev/null");
}

// The same pictures from one command and from a session with the same settings.
TEST(ExportCommand, MakesThePictureASessionMakes) {
  const std::string dir = TestDir();
  const struct {
    const char* arguments;
    const char* session;
    const char* oneCommand;
    const char* fromSession;
  } kCases[] = {
      {"--size 800x600 --png-level 1",
       "JPEGOPT\nclick 1010\nset 1000 800\nset 1001 600\n"
       "click 1006\nok\nexport \"PNG File\" session.png\n",
       "command.png", "session.png"},
      {"--size 640x480 --quality 90 --progressive",
       "JPEGOPT\nclick 1010\nset 1000 640\n"
       "set 1001 480\nset 1002 90\nclick 1004\nok\nexport \"JPEG File\" session.jpg\n",
       "command.jpg", "session.jpg"},
      {"--section 2,1,14,9 --spare blank --black-and-white",
       "JPEGOPT\nclick 1012\n"
       "click 2015\nok\nWBSM\nsession.bmp\n2,1\n14,9\n",
       "command.bmp", "session.bmp"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult made =
        Export(dir, "--drawing " + kPlan + " --export " + c.oneCommand + " " + c.arguments);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(made.output, std::string("wrote ") + c.oneCommand + "\n");
    std::remove((dir + "/registry.reg").c_str());
    const CommandResult session =
        RunHost(dir, RASQET_MODULE, c.session, {"--strict", "--drawing", kPlan});
    ASSERT_EQ(session.exitCode, 0) << session.output;
    const auto bytes = ReadFileBytes(dir + "/" + c.oneCommand);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == ReadFileBytes(dir + "/" + c.fromSession));
  }
}

// A file that is not whole is status 1 with the module's message; a command line the host
// cannot use is status 2. Nothing is written either way.
TEST(ExportCommand, FailuresSayWhyAndWriteNothing) {
  const std::string dir = TestDir();
  const struct {
    const char* arguments;
    int status;
    const char* says;
  } kCases[] = {
      {"--export nodir/x.png", 1, "Error saving PNG file!\n"},
      {"--export nodir/x.png", 1, "/nodir/x.png: No such file or directory\n"},
      {"--export nodir/x.jpg", 1, "Error: Cannot Open Input File"},
      {"--export nodir/x.jpg", 1, "/nodir/x.jpg: No such file or directory\n"},
      {"--export x.gif", 2, "the name must end in .png, .jpg or .bmp"},
      {"--export x.png --size 0x600", 2, "--size takes WIDTHxHEIGHT"},
      {"--export x.jpg --quality 101", 2, "--quality takes 1 to 100"},
      {"--export x.png --section 1,2,3", 2, "--section takes x0,y0,x1,y1"},
      {"--export x.png --spare wide", 2, "--spare takes normal, blank or crop"},
      {"--size 800x600", 2, "the picture's settings go with --export FILE"},
      {"--export x.png --script s.txt", 2, "no --script with it"},
      // Options a session cannot carry are the command line's to refuse, not a script line's.
      {"--export 'x\n.png'", 2, "--export: a name with a line break cannot be given"},
      {"--export 'x.png\r'", 2, "--export: a name with a line break cannot be given"},
      {"--export x.png --section 0,0,nan,1", 2, "--section takes corners within the 32-bit"},
      {"--export x.png --section 0,-inf,1,1", 2, "--section takes corners within the 32-bit"},
      {"--export x.png --section 0,0,1e39,1", 2, "--section takes corners within the 32-bit"},
      {"--export x.png --section -1e39,0,1,1", 2, "--section takes corners within the 32-bit"},
      // Corners the floats hold, whose picture's window they cannot.
      {"--export x.png --section 0,0,3e38,3e38", 1,
       "the corners lie too far apart for the drawing's 32-bit coordinates"},
  };
  for (const auto& c : kCases) {
    const CommandResult t = Export(dir, c.arguments);
    EXPECT_EQ(t.exitCode, c.status) << c.arguments << "\n" << t.output;
    EXPECT_TRUE(t.Has(c.says)) << c.arguments << "\n" << t.output;
  }
  EXPECT_FALSE(std::ifstream(dir + "/x.png").good());
  EXPECT_FALSE(std::ifstream(dir + "/x.jpg").good());
}

// A drawing whose extents are one point exports that point in the middle of the picture,
// whether it is a POINT, a block of one point or a line of no length; an empty drawing
// still has nothing to draw.
TEST(ExportCommand, OnePointInTheMiddle) {
  const std::string dir = TestDir();
  const std::string entities = "0\nSECTION\n2\nENTITIES\n";
  const std::string end = "0\nENDSEC\n0\nEOF\n";
  const struct {
    const char* what;
    std::string dxf;
  } kCases[] = {
      {"a point", entities + "0\nPOINT\n8\n0\n10\n3\n20\n-4\n" + end},
      {"a point at the origin", entities + "0\nPOINT\n8\n0\n10\n0\n20\n0\n" + end},
      {"a block of one point",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDOT\n10\n0\n20\n0\n0\nPOINT\n8\n0\n10\n1\n"
       "20\n1\n0\nENDBLK\n0\nENDSEC\n" +
           entities + "0\nINSERT\n8\n0\n2\nDOT\n10\n100\n20\n200\n" + end},
      {"a line of no length", entities + "0\nLINE\n8\n0\n10\n5\n20\n5\n11\n5\n21\n5\n" + end},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    rasqet::test::WriteTextFile(dir + "/one.dxf", c.dxf);
    std::remove((dir + "/one.png").c_str());
    const CommandResult t = Export(dir, "--drawing one.dxf --export one.png --size 65x49");
    ASSERT_EQ(t.exitCode, 0) << t.output;
    EXPECT_EQ(t.output, "wrote one.png\n");
    const auto png = PngSupport::DecodePngFile(dir + "/one.png");
    ASSERT_EQ(png.width, 65);
    ASSERT_EQ(png.height, 49);
    int marked = 0;
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        if (png.At(x, y) == 0xFFFFFF) continue;
        ++marked;
        EXPECT_LE(std::abs(x - 32), 1) << x << "," << y;
        EXPECT_LE(std::abs(y - 24), 1) << x << "," << y;
      }
    }
    EXPECT_GT(marked, 0);
  }
  rasqet::test::WriteTextFile(dir + "/empty.dxf", entities + end);
  const CommandResult t = Export(dir, "--drawing empty.dxf --export empty.png --size 65x49");
  EXPECT_EQ(t.exitCode, 1) << t.output;
  EXPECT_TRUE(t.Has("Nothing to draw")) << t.output;
  EXPECT_FALSE(std::ifstream(dir + "/empty.png").good());
}

// True colours reach the picture as they are: a crimson fill (not the palette's nearest) and
// a line on a layer of true white, on a black background; in a black-and-white section both
// are black on white, as every colour but the background is.
TEST(ExportCommand, TrueColoursAsTheyAre) {
  const std::string dir = TestDir();
  rasqet::test::WriteTextFile(
      dir + "/colours.dxf",
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nW\n62\n7\n420\n16777215\n"
      "70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nSOLID\n8\n0\n62\n1\n420\n14423100\n10\n0\n20\n0\n11\n4\n21\n0\n12\n0\n22\n3\n13\n4\n"
      "23\n3\n0\nLINE\n8\nW\n10\n0\n20\n3.5\n11\n4\n21\n3.5\n0\nENDSEC\n0\nEOF\n");
  const struct {
    const char* options;
    std::uint32_t background, fill, line;
  } kCases[] = {
      {"--background 0", 0x000000, 0xDC143C, 0xFFFFFF},
      {"--background 0 --black-and-white", 0xFFFFFF, 0x000000, 0x000000},
      {"--black-and-white", 0xFFFFFF, 0x000000, 0x000000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    std::remove((dir + "/colours.png").c_str());
    const CommandResult t = Export(dir, std::string("--drawing colours.dxf --export colours.png "
                                                    "--size 200x200 --section 0,0,4,3.5 ") +
                                            c.options);
    ASSERT_EQ(t.exitCode, 0) << t.output;
    const auto png = PngSupport::DecodePngFile(dir + "/colours.png");
    ASSERT_EQ(png.width, 200);
    int fill = 0, line = 0, other = 0;
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        const std::uint32_t p = png.At(x, y);
        // The fill's middle rows, and the line's row above it.
        if (y > 100 && y < 150 && x > 30 && x < 170)
          fill += p == c.fill;
        else if (y < 60 && x > 30 && x < 170)
          line += p == c.line;
        if (p != c.background && p != c.fill && p != c.line) ++other;
      }
    }
    EXPECT_EQ(fill, 49 * 139);
    EXPECT_GT(line, 100);
    EXPECT_EQ(other, 0);
  }
}

// The file decides: a whole file is status 0 and "wrote" whatever the host warned about on
// the way (a legal 255-byte name whose full path is longer than the module's 260 bytes is
// kept as given, with a warning, and written); a file left from before that the export did
// not replace is not reported as written.
TEST(ExportCommand, ReportsWhatHappenedToTheFile) {
  const std::string dir = TestDir();
  const std::string longName = std::string(251, 'n') + ".png";
  std::remove((dir + "/" + longName).c_str());
  CommandResult t = Export(dir, "--export " + longName + " --size 64x48");
  EXPECT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has("FullFileName: the full name is too long")) << t.output;
  EXPECT_TRUE(t.Has("wrote " + longName + "\n")) << t.output;
  const auto bytes = ReadFileBytes(dir + "/" + longName);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

  // An export that stops before writing leaves the old file: not written.
  rasqet::test::WriteTextFile(dir + "/empty.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  rasqet::test::WriteTextFile(dir + "/old.png", "old");
  t = Export(dir, "--drawing empty.dxf --export old.png --size 64x48");
  EXPECT_EQ(t.exitCode, 1) << t.output;
  EXPECT_TRUE(t.Has("old.png was not written")) << t.output;
  // Replaced, it is written.
  t = Export(dir, "--export old.png --size 64x48");
  EXPECT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has("wrote old.png\n")) << t.output;
}

}  // namespace

// rasqet-host end to end, with the probe module: session lines, prompts, the checks the host
// makes after each command, its options, and the drawing it draws.
#include "support/hostsession.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

using rasqet::test::CommandResult;
using rasqet::test::Picture;
using rasqet::test::ReadPpm;
using rasqet::test::RunHost;
using rasqet::test::TestDir;

// Every test runs the host on the probe module; the host names the session text session.txt in its
// messages, and each run gets its own folder from TestDir.
const std::string kProbe = PROBE_MODULE;

// A malformed line stops the host with status 2 before it prints "unloaded module", which a
// session that runs to its end prints.
TEST(HostSession, MalformedLinesEndTheSessionWithStatus2) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"FROB\n", "session.txt:1: unknown command or wrong arguments: FROB"},
      {"DRAW extra\n", "session.txt:1: unknown command"},
      {"# comment\n\nexport \"PPM File\n", "session.txt:3: unclosed quote"},
      {"export out.ppm\n", "session.txt:1: export \"FORMAT\" PATH"},
      {"export \"GIF File\" out.gif\n", "session.txt:1: no export format \"GIF File\""},
      {"event x\n", "session.txt:1: event takes a number"},
      {"PICK\n1;2\n", "session.txt:2: a point x,y (or @dx,dy) or cancel"},
      {"PICK\n1,2\n3,\n", "session.txt:3: a point"},
      {"PICK\n1,nan\n", "session.txt:2: a point"},
      {"DRAW\ntwo words\n", "session.txt:2: a file name (in quotes if it has blanks) or cancel"},
      {"SAVEAS\n\n", "session.txt:2: a file name"},
  };
  for (const Case& c : cases) {
    std::string dir = TestDir();
    CommandResult t = RunHost(dir, kProbe, c.script);
    EXPECT_EQ(t.exitCode, 2) << c.script << t.output;
    EXPECT_TRUE(t.Has(c.message)) << c.script << t.output;
    EXPECT_FALSE(t.Has("unloaded module")) << c.script;
  }
}

// PICK asks for two corners, SAVEAS for a file name; a prompt takes a value or cancel, and input
// that ends at a prompt is a cancel, after which the command still ends normally.
TEST(HostSession, PromptsTakePointsNamesAndCancel) {
  std::string dir = TestDir();
  CommandResult t = RunHost(dir, kProbe,
                            "PICK\n1.5,-2\n@3,4\n"
                            "PICK\ncancel\n"
                            "PICK\n0,0\ncancel\n"
                            "SAVEAS\nresult\n"
                            "SAVEAS\n\"with blank.bmp\"\n"
                            "SAVEAS\ncancel\n"
                            "PICK\n",  // the input ends at the prompt: a cancel
                            {"--strict"});
  EXPECT_EQ(t.exitCode, 0) << t.output;
  // "@3,4" is taken from the anchor 1.5,-2: 1.5+3 = 4.5 and -2+4 = 2.
  EXPECT_TRUE(
      t.Has("prompt: Pick first corner: 1.5,-2\nanchor: 1.5,-2\n"
            "prompt: Opposite corner: @3,4\ninfo box: corners 1.5,-2 4.5,2\n"))
      << t.output;
  // A name without an extension gets the default extension PNG and the first filter's type 1; a
  // name in quotes keeps its blank and, ending in .bmp, picks the second filter's type 2.
  EXPECT_TRUE(t.Has("info box: chosen " + dir + "/result.PNG type 1")) << t.output;
  EXPECT_TRUE(t.Has("info box: chosen " + dir + "/with blank.bmp type 2")) << t.output;
  EXPECT_TRUE(t.Has("save dialog \"Save probe\" in " + dir +
                    ": PNG file (*.PNG), BMP Bitmap file (*.BMP); default extension PNG"))
      << t.output;
  // Cancel at the save dialog gives the module no name.
  EXPECT_TRUE(t.Has("info box: no name")) << t.output;
  EXPECT_TRUE(t.Has("prompt: Pick first corner: (end of input)\ninfo box: cancelled\nend of PICK"))
      << t.output;
  EXPECT_TRUE(t.Has("unloaded module")) << t.output;
}

// Each command leaves something the host checks after it; with --strict the warning ends the run
// with status 3, and without it the same command runs to status 0.
TEST(HostSession, WarnsAboutWhatACommandLeavesWrong) {
  struct Case {
    const char* command;
    const char* warning;
  };
  const Case cases[] = {
      {"NOEND", "warning: NOEND ended with 0 CmdEnd calls instead of one"},
      {"TWICE", "warning: TWICE ended with 2 CmdEnd calls instead of one"},
      {"LEAK", "warning: LEAK left 1 GDI objects alive"},
      {"LEAK", "warning: LEAK left the output on a bitmap"},
      {"THROW", "warning: an exception left the module in THROW: probe failure"},
      {"BLACK", "warning: BLACK left the palette or background changed"},
  };
  for (const Case& c : cases) {
    std::string dir = TestDir();
    CommandResult t = RunHost(dir, kProbe, std::string(c.command) + "\n", {"--strict"});
    EXPECT_EQ(t.exitCode, 3) << c.command << t.output;
    EXPECT_TRUE(t.Has(c.warning)) << c.command << t.output;
    CommandResult lenient = RunHost(dir, kProbe, std::string(c.command) + "\n");
    EXPECT_EQ(lenient.exitCode, 0) << c.command;
  }
}

TEST(HostSession, StatusLineRegistryAndEscape) {
  std::string dir = TestDir();
  // "esc" holds the Escape key for the next command only: the first ESCKEY sees it held, the
  // second sees it up.
  CommandResult t = RunHost(dir, kProbe, "STATUS\nREG\nREG\nesc\nESCKEY\nESCKEY\n", {"--strict"});
  EXPECT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(
      t.Has("status: Saving probe... 0%\nstatus: Saving probe... 50%\n"
            "status: Saving probe... 100%\nstatus: (cleared)\n"))
      << t.output;
  // 4660 is 0x1234, which the registry file keeps as the bytes 34,12,00,00, lowest first.
  EXPECT_TRUE(t.Has("info box: stored 1 found 1 value 4660 missing 77")) << t.output;
  EXPECT_TRUE(t.Has("> ESCKEY\ninfo box: Esc held\nend of ESCKEY\n> ESCKEY\ninfo box: Esc up\n"))
      << t.output;
  // Without --registry the host keeps its registry in registry.reg in the run's folder.
  std::ifstream registry(dir + "/registry.reg");
  std::string text((std::istreambuf_iterator<char>(registry)), std::istreambuf_iterator<char>());
  EXPECT_NE(
      text.find("[HKEY_CURRENT_USER\\Software\\CadHost\\XP\\Probe]\n\"Probe\"=hex:34,12,00,00"),
      std::string::npos)
      << text;
}

TEST(HostSession, OptionalEntriesAndClipboard) {
  struct Case {
    std::vector<std::string> options;
    const char* report;
  };
  // By default the clipboard is 1024x768; --no-sysvar-entry and --no-palette-entry make the host
  // offer the probe no such entry points, and --clipboard none leaves nothing stored.
  const Case cases[] = {
      {{}, "clipboard 1024x768, palette 15 is ffffff, stored 1024x768"},
      {{"--clipboard", "640x480"}, "clipboard 640x480, palette 15 is ffffff, stored 640x480"},
      {{"--no-sysvar-entry", "--no-palette-entry"},
       "no sysvar entry, no palette entry, stored 1024x768"},
      {{"--no-sysvar-entry", "--clipboard", "none"},
       "no sysvar entry, palette 15 is ffffff, nothing stored"},
  };
  for (const Case& c : cases) {
    std::string dir = TestDir();
    CommandResult t = RunHost(dir, kProbe, "ENTRIES\n", c.options);
    EXPECT_EQ(t.exitCode, 0) << t.output;
    EXPECT_TRUE(t.Has(std::string("info box: ") + c.report)) << t.output;
  }
}

// Lines are drawn at their lineweight unless --thin-lines or the session line
// "lineweights off" draws them all one pixel wide; "lineweights on" brings the weights back.
TEST(HostSession, ThinLinesLeaveOutLineweights) {
  std::string dir = TestDir();
  const std::string drawing = STANDIN_TEST_DATA "/drawings/linetypes.dxf";
  // The session line changes how the DRAW commands after it draw, so one run makes the weighted,
  // thin and again-weighted pictures in turn.
  CommandResult t = RunHost(dir, kProbe,
                            "DRAW\nweights.ppm\nlineweights off\nDRAW\nthin.ppm\n"
                            "lineweights on\nDRAW\nagain.ppm\n",
                            {"--strict", "--drawing", drawing});
  ASSERT_EQ(t.exitCode, 0) << t.output;
  CommandResult thin = RunHost(dir, kProbe, "DRAW\nswitch.ppm\n",
                               {"--strict", "--thin-lines", "--drawing", drawing});
  ASSERT_EQ(thin.exitCode, 0) << thin.output;
  const Picture weights = ReadPpm(dir + "/weights.ppm");
  const Picture thinLines = ReadPpm(dir + "/thin.ppm");
  // Count(0) counts black pixels; drawing at the lineweights must blacken more than 100 pixels
  // beyond the one-pixel lines.
  EXPECT_GT(weights.Count(0), thinLines.Count(0) + 100);
  EXPECT_EQ(ReadPpm(dir + "/again.ppm").pixels, weights.pixels);
  // --thin-lines on the command line gives the same pixels as "lineweights off" in a session.
  EXPECT_EQ(ReadPpm(dir + "/switch.ppm").pixels, thinLines.pixels);
  CommandResult wrong = RunHost(dir, kProbe, "lineweights thick\n", {});
  EXPECT_EQ(wrong.exitCode, 2) << wrong.output;
  EXPECT_TRUE(wrong.Has("lineweights takes on or off")) << wrong.output;
}

// Without --drawing the host draws its sample, 160 x 100 pixels, so more than 8000 white pixels is
// about half the picture.
TEST(HostSession, DrawsTheSampleWithItsLayerRules) {
  std::string dir = TestDir();
  CommandResult t =
      RunHost(dir, kProbe, "DRAW\nsample.ppm\nexport \"PPM File\" export.ppm\n", {"--strict"});
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has("info box: " + dir + "/export.ppm")) << t.output;
  Picture picture = ReadPpm(dir + "/sample.ppm");
  ASSERT_EQ(picture.width, 160);
  ASSERT_EQ(picture.height, 100);
  EXPECT_GT(picture.Count(0xFFFFFF), 8000);  // the white background
  for (uint32_t colour :
       {0x000000u, 0xFF0000u, 0xFFFF00u, 0x00FF00u, 0x0000FFu, 0xFF00FFu, 0x808080u}) {
    EXPECT_GT(picture.Count(colour), 0) << std::hex << colour;
  }
  // The hidden construction layer's light grey never shows; its north arrow does, right of
  // the plan, and its reference mark widens the extents to the left and top.
  EXPECT_EQ(picture.Count(0xC0C0C0), 0);
  int arrow = 0;
  for (int y = 0; y < 100; ++y) {
    // The arrow is looked for in the ten rightmost columns, 150 to 159.
    for (int x = 150; x < 160; ++x) arrow += picture.At(x, y) == 0;
  }
  EXPECT_GT(arrow, 5);
  // Column 0 stays white in every row because the reference mark moves the left edge of the
  // extents past the plan.
  for (int y = 0; y < 100; ++y) EXPECT_EQ(picture.At(0, y), 0xFFFFFFu) << y;
  // Exporting as "PPM File" gives the same pixels as DRAW.
  EXPECT_EQ(ReadPpm(dir + "/export.ppm").pixels, picture.pixels);
}

TEST(HostSession, DrawingFollowsThePaletteEntryPoint) {
  // BLACK sets palette entry 12 (red) to black through "_GetPalAdr@0" and leaves it so.
  std::string dir = TestDir();
  // No --strict here: BLACK leaves the palette changed, which --strict would turn into status 3.
  CommandResult t = RunHost(dir, kProbe, "DRAW\nbefore.ppm\nBLACK\nDRAW\nafter.ppm\n");
  ASSERT_EQ(t.exitCode, 0) << t.output;
  Picture before = ReadPpm(dir + "/before.ppm"), after = ReadPpm(dir + "/after.ppm");
  EXPECT_GT(before.Count(0xFF0000), 0);
  EXPECT_EQ(after.Count(0xFF0000), 0);
  // Every red pixel turned black and no other pixel changed.
  EXPECT_EQ(after.Count(0x000000), before.Count(0x000000) + before.Count(0xFF0000));
}

TEST(HostSession, DrawsADxfDrawing) {
  std::string dir = TestDir();
  CommandResult t =
      RunHost(dir, kProbe, "DRAW\nplan.ppm\n",
              {"--strict", "--drawing", STANDIN_TEST_DATA "/plan.dxf", "--background", "0"});
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has("drawing: skipped 1 IMAGE entities")) << t.output;
  EXPECT_TRUE(t.Has("9 entities on 4 layers (2 hidden)")) << t.output;
  Picture picture = ReadPpm(dir + "/plan.ppm");
  ASSERT_EQ(picture.width, 160);
  // Black background; the red walls are the extents' outline, a wide pen.
  EXPECT_GT(picture.Count(0x000000), 8000);
  // The walls lie on the first and last rows, so the extents fill the picture's height.
  EXPECT_EQ(picture.At(80, 0), 0xFF0000u);
  EXPECT_EQ(picture.At(80, 99), 0xFF0000u);
  EXPECT_GT(picture.Count(0xFFFF00), 100);  // the solid
  EXPECT_GT(picture.Count(0x00FF00), 20);   // the circle
  EXPECT_GT(picture.Count(0x00FFFF), 10);   // the polyline
  EXPECT_GT(picture.Count(0xFF00FF), 10);   // the arc
}

TEST(HostSession, CountsTheCharactersNoFontHas) {
  std::string dir = TestDir();
  const char* const kLine = "text: 2 characters no font has, drawn as ?";
  // An empty session: the notes come from reading the drawing at start-up.
  CommandResult t = RunHost(
      dir, kProbe, "", {"--strict", "--drawing", STANDIN_TEST_DATA "/drawings/characters.dxf"});
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has(std::string(kLine) + "\n")) << t.output;
  // Said before the drawing's line, with the other notes on reading it; and only when a
  // character is missing.
  EXPECT_LT(t.output.find(kLine), t.output.find("drawing: ")) << t.output;
  t = RunHost(dir, kProbe, "", {"--strict", "--drawing", STANDIN_TEST_DATA "/drawings/text.dxf"});
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_FALSE(t.Has("text: ")) << t.output;
}

// The sample picture is 160 x 100 = 16000 pixels, so a limit of 15999 refuses its bitmap and 16000
// allows it; the module reports the failure itself and the run still ends with status 0.
TEST(HostSession, BitmapLimitMakesCreationFail) {
  std::string dir = TestDir();
  CommandResult t =
      RunHost(dir, kProbe, "DRAW\nsmall.ppm\n", {"--strict", "--max-bitmap-pixels", "15999"});
  EXPECT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has("error box: no bitmap\ninfo box: not drawn\n")) << t.output;
  t = RunHost(dir, kProbe, "DRAW\nsmall.ppm\n", {"--strict", "--max-bitmap-pixels", "16000"});
  EXPECT_TRUE(t.Has("info box: drawn\n")) << t.output;
}

TEST(HostSession, StartUpFailures) {
  std::string dir = TestDir();
  CommandResult t = RunHost(dir, kProbe, "", {"--drawing", dir + "/missing.dxf"});
  EXPECT_EQ(t.exitCode, 1);
  EXPECT_TRUE(t.Has("rasqet-host: cannot read drawing " + dir + "/missing.dxf")) << t.output;
  t = RunHost(dir, dir + "/nomodule.so", "");
  EXPECT_EQ(t.exitCode, 1);
  EXPECT_TRUE(t.Has("rasqet-host: cannot load module")) << t.output;
  t = RunHost(dir, kProbe, "", {"--clipboard", "wide"});
  EXPECT_EQ(t.exitCode, 2);
  EXPECT_TRUE(t.Has("--clipboard takes WIDTHxHEIGHT or none")) << t.output;
  std::ofstream(dir + "/bad.reg") << "[K]\ngarbage\n";
  t = RunHost(dir, kProbe, "", {"--registry", dir + "/bad.reg"});
  EXPECT_EQ(t.exitCode, 1);
  EXPECT_TRUE(t.Has("bad.reg:2: expected [key]")) << t.output;
}

// A drawing larger than the memory the host may have ends it with a message and status 1, not
// an abort.
TEST(HostSession, OutOfMemoryWhileLoadingIsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  // A million LINE entities are written, far more than the host can hold within the limit below.
  std::string dir = TestDir();
  {
    std::ofstream dxf(dir + "/many.dxf");
    dxf << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 1000000; ++i) {
      dxf << "0\nLINE\n8\n0\n10\n" << i << "\n20\n0\n11\n" << i << "\n21\n1\n";
    }
    dxf << "0\nENDSEC\n0\nEOF\n";
  }
  // The shell's ulimit -v, given in kilobytes (about 40 MB here), applies to the host started
  // after it, so running out of memory must end in the host's own message with status 1.
  const CommandResult t = rasqet::test::RunCommand(
      "ulimit -v 40000; " + rasqet::test::ShellQuote(RASQET_HOST) + " --module " +
      rasqet::test::ShellQuote(kProbe) + " --registry " + rasqet::test::ShellQuote(dir + "/r.reg") +
      " --drawing " + rasqet::test::ShellQuote(dir + "/many.dxf") + " </dev/null 2>&1");
  EXPECT_EQ(t.exitCode, 1) << t.output;
  EXPECT_TRUE(t.Has("rasqet-host: out of memory")) << t.output;
#endif
}

// A block of one long polyline placed in a 1000 x 1000 grid would take 16 GB: refused at its
// INSERT before anything is expanded, within memory far smaller than the drawing would take.
TEST(HostSession, BlockGridsAreRefusedBeforeTheyAreExpanded) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  std::string dir = TestDir();
  {
    // The block LONG is one polyline of 1000 vertices; the INSERT places it in 1000 columns and
    // 1000 rows (codes 70 and 71, spacing 1 by codes 44 and 45), 10^9 vertices in all.
    std::ofstream dxf(dir + "/grid.dxf");
    dxf << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nLONG\n10\n0\n20\n0\n"
           "0\nLWPOLYLINE\n8\n0\n90\n1000\n70\n0\n";
    for (int i = 0; i < 1000; ++i) dxf << "10\n" << i << "\n20\n0\n";
    dxf << "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nLONG\n10\n0\n"
           "20\n0\n70\n1000\n71\n1000\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
  }
  // The limit, about 400 MB, is ample for the file as written but nowhere near the expanded grid.
  const CommandResult t = rasqet::test::RunCommand(
      "ulimit -v 400000; " + rasqet::test::ShellQuote(RASQET_HOST) + " --module " +
      rasqet::test::ShellQuote(kProbe) + " --registry " + rasqet::test::ShellQuote(dir + "/r.reg") +
      " --drawing " + rasqet::test::ShellQuote(dir + "/grid.dxf") + " </dev/null 2>&1");
  EXPECT_EQ(t.exitCode, 1) << t.output;
  EXPECT_TRUE(t.Has("with its block references expanded")) << t.output;
#endif
}

// Paths that are no regular file are refused at the start, and nothing is written to them.
TEST(HostSession, FoldersDevicesAndEndlessInputsAreRefused) {
  // None of these paths is a regular file: a folder, a named pipe, and /dev/zero, which never
  // ends; each is refused with status 1 before the module is loaded.
  std::string dir = TestDir();
  std::filesystem::create_directories(dir + "/folder");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> options;
    const char* message;
  } cases[] = {
      {{"--script", dir + "/folder"}, "cannot read script"},
      {{"--registry", dir + "/folder"}, "is not a regular file"},
      {{"--registry", dir + "/fifo"}, "is not a regular file"},
      {{"--drawing", "/dev/zero"}, "/dev/zero: it is not a regular file"},
      {{"--drawing", dir + "/fifo"}, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    CommandResult t = RunHost(dir, kProbe, "REG\n", c.options);
    EXPECT_EQ(t.exitCode, 1) << c.options[1] << t.output;
    EXPECT_TRUE(t.Has(c.message)) << t.output;
    EXPECT_FALSE(t.Has("loaded module")) << t.output;
  }
  // The pipe is still a pipe, the folder is still empty and no folder.tmp is left beside it, so
  // nothing was written to them.
  EXPECT_TRUE(std::filesystem::is_fifo(dir + "/fifo"));
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/folder"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/folder.tmp"));

  // A registry too large to be one; a script line that does not end.
  std::ofstream(dir + "/huge.reg") << std::string(2 << 20, ';');
  CommandResult t = RunHost(dir, kProbe, "", {"--registry", dir + "/huge.reg"});
  EXPECT_EQ(t.exitCode, 1) << t.output;
  EXPECT_TRUE(t.Has("huge.reg is larger than 1048576 bytes")) << t.output;
  t = RunHost(dir, kProbe, "REG\n" + std::string(70000, 'x'));
  EXPECT_EQ(t.exitCode, 2) << t.output;
  EXPECT_TRUE(t.Has("session.txt:2: a line longer than 65536 characters")) << t.output;
}

// A registry path that is a link is written through to the file it names, and stays a link.
TEST(HostSession, RegistryLinkIsWrittenThrough) {
  std::string dir = TestDir();
  // The link names its target relative to its own folder, and is made before that folder exists.
  std::filesystem::create_symlink("kept/real.reg", dir + "/link.reg");
  std::filesystem::create_directories(dir + "/kept");
  CommandResult t = RunHost(dir, kProbe, "REG\n", {"--strict", "--registry", dir + "/link.reg"});
  EXPECT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.reg"));
  std::ifstream registry(dir + "/kept/real.reg");
  std::string text((std::istreambuf_iterator<char>(registry)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"Probe\"=hex:34,12,00,00"), std::string::npos) << text;
  // Read back through the link in the next session; the folder holds nothing else.
  t = RunHost(dir, kProbe, "REG\n", {"--strict", "--registry", dir + "/link.reg"});
  EXPECT_EQ(t.exitCode, 0) << t.output;
  int files = 0;
  // After two sessions kept holds only real.reg: writes went through the link, and no other file
  // is left in the folder.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir + "/kept")) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace

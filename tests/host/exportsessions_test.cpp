// WBS, WBSM, SAVEBMP and the two exports end to end: the stand-in host runs the module on a
// drawing, and the files are read back with libpng and libjpeg-turbo. Every run is --strict,
// so a command that leaves GDI objects, the palette, the current directory or its CmdEnd
// wrong fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "exportscripts.h"
#include "support/hostsession.h"
#include "support/jpegtestsupport.h"
#include "support/pngtestsupport.h"

namespace {

using rasqet::test::CommandResult;
using rasqet::test::FirstOptions;
using rasqet::test::Options;
using rasqet::test::RunHost;
using rasqet::test::Section;
using rasqet::test::ShellQuote;
using rasqet::test::TestDir;
namespace fs = std::filesystem;

const std::string kModule = RASQET_MODULE;

std::vector<std::uint8_t> Bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string Text(const std::string& name) {
  auto bytes = Bytes(name);
  return std::string(bytes.begin(), bytes.end());
}

// The names in a folder other than the session's own files.
std::vector<std::string> Outputs(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "session.txt" && name != "registry.reg" && name.rfind("drawing", 0) != 0 &&
        !entry.is_directory()) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

CommandResult Session(const std::string& dir, const std::string& script,
                      std::vector<std::string> options = {}) {
  options.push_back("--strict");
  return RunHost(dir, kModule, script, options);
}

// A drawing for the bands: a blue solid filling (0,0)-(4,3), a red diagonal and a green
// upright line across it.
const char kBandDrawing[] =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nSOLID\n8\n0\n62\n5\n10\n0\n20\n0\n11\n4\n21\n0\n12\n0\n22\n3\n13\n4\n23\n3\n"
    "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n11\n4\n21\n3\n"
    "0\nLINE\n8\n0\n62\n3\n10\n1.3\n20\n0\n11\n1.3\n21\n3\n"
    "0\nENDSEC\n0\nEOF\n";

TEST(ExportSessions, CornerOrderDoesNotMatter) {
  const std::string dir = TestDir();
  CommandResult t =
      Session(dir, FirstOptions(160, 100) + Section("a.png", "1,2", "15,9") +
                       Section("b.png", "15,9", "1,2") + Section("c.png", "1,9", "15,2") +
                       Section("d.png", "15,2", "1,9"));
  ASSERT_EQ(t.exitCode, 0) << t.output;
  const auto a = Bytes(dir + "/a.png");
  ASSERT_FALSE(a.empty());
  for (const char* other : {"b.png", "c.png", "d.png"}) EXPECT_EQ(Bytes(dir + "/" + other), a);
}

// The last three letters choose the writer, whatever their case; anything else is refused
// after the picture is made.
TEST(ExportSessions, NameEndingChoosesTheWriter) {
  const std::string dir = TestDir();
  CommandResult t =
      Session(dir, FirstOptions(40, 30) + Section("a.bmp") + Section("b.Bmp") + Section("cbmp") +
                       Section("d.JPG") + Section("e.png") + Section("f.jpeg") + Section("gh"));
  ASSERT_EQ(t.exitCode, 0) << t.output;
  for (const char* name : {"a.bmp", "b.Bmp", "cbmp"})
    EXPECT_EQ(Text(dir + "/" + name).substr(0, 2), "BM");
  EXPECT_NO_THROW(JpegSupport::DecodeJpegStrict(Bytes(dir + "/d.JPG")));
  EXPECT_EQ(PngSupport::DecodePngFile(dir + "/e.png").width, 40);
  EXPECT_EQ(Outputs(dir), (std::vector<std::string>{"a.bmp", "b.Bmp", "cbmp", "d.JPG", "e.png"}));
  // Both refused names: refused before the picture is drawn.
  const std::string refused =
      "prompt: Opposite corner: 16,10\nerror box: Unknown file format\nend of WBSM\n";
  const std::size_t first = t.output.find(refused);
  ASSERT_NE(first, std::string::npos) << t.output;
  EXPECT_NE(t.output.find(refused, first + 1), std::string::npos) << t.output;
}

// The save dialog opens in the folder of the last name; a name typed at WBSM is taken relative
// to the directory the command started in.
TEST(ExportSessions, FolderOfTheLastName) {
  const std::string dir = TestDir();
  fs::create_directories(dir + "/sub");
  CommandResult t = Session(dir, FirstOptions(40, 30) + "WBS\n0,0\n16,10\nsub/one.png\n" +
                                     "WBS\n0,0\n16,10\ntwo.png\n" + Section("sub/three.png"));
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has("save dialog \"Save bitmap section\" in " + dir + ": ")) << t.output;
  EXPECT_TRUE(t.Has("save dialog \"Save bitmap section\" in " + dir + "/sub: ")) << t.output;
  EXPECT_TRUE(t.Has("proposed \"" + dir + "/sub/one.png\"")) << t.output;
  // The dialog returns full names: "two.png" went to the folder it was opened in.
  EXPECT_TRUE(fs::exists(dir + "/sub/one.png"));
  EXPECT_TRUE(fs::exists(dir + "/sub/two.png"));
  EXPECT_TRUE(fs::exists(dir + "/sub/three.png"));
  EXPECT_FALSE(fs::exists(dir + "/sub/sub"));
}

// Cancel at any prompt writes nothing; after the name the palette is switched and restored.
TEST(ExportSessions, CancelAtEachPrompt) {
  const std::string dir = TestDir();
  const struct {
    const char* answers;
    int redraws;
  } kCases[] = {
      {"WBSM\ncancel\n", 0},    {"WBSM\nx.png\ncancel\n", 2}, {"WBSM\nx.png\n0,0\ncancel\n", 2},
      {"WBS\ncancel\n", 2},     {"WBS\n0,0\ncancel\n", 2},    {"WBS\n0,0\n16,10\ncancel\n", 2},
      {"SAVEBMP\ncancel\n", 0},
  };
  ASSERT_EQ(Session(dir, FirstOptions(40, 30, "2015")).exitCode, 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answers);
    CommandResult t = Session(dir, c.answers);
    ASSERT_EQ(t.exitCode, 0) << t.output;
    const std::string session = t.output.substr(t.output.find("\n> "));
    std::size_t redraws = 0;
    for (std::size_t at = 0; (at = session.find("redraw:", at)) != std::string::npos; ++at) {
      ++redraws;
    }
    EXPECT_EQ(redraws, static_cast<std::size_t>(c.redraws)) << t.output;
    EXPECT_FALSE(t.Has("status: Preparing image...")) << t.output;
    EXPECT_TRUE(Outputs(dir).empty());
  }
}

// Esc held while saving cancels a JPEG or BMP write and leaves an older file as it was. PNG
// saves cannot be cancelled.
TEST(ExportSessions, EscapeCancelsJpegAndBmp) {
  const std::string dir = TestDir();
  for (const char* name : {"k.jpg", "k.bmp", "k.png"})
    std::ofstream(dir + "/" + name) << "precious";
  CommandResult t = Session(dir, FirstOptions(64, 48) + "esc\n" + Section("k.jpg") + "esc\n" +
                                     Section("k.bmp") + "esc\n" + Section("k.png"));
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has("status: Saving JPG file... 0%\nstatus: Saving cancelled\nend of WBSM"))
      << t.output;
  EXPECT_TRUE(t.Has("status: Saving BMP file... 100%\nstatus: Saving cancelled\nend of WBSM"))
      << t.output;
  EXPECT_EQ(Text(dir + "/k.jpg"), "precious");
  EXPECT_EQ(Text(dir + "/k.bmp"), "precious");
  EXPECT_EQ(PngSupport::DecodePngFile(dir + "/k.png").width, 64);
  EXPECT_EQ(Outputs(dir), (std::vector<std::string>{"k.bmp", "k.jpg", "k.png"}));
}

// Esc held between two bands stops the drawing, and with it the PNG file that was being
// written beside it: an older file keeps its content, and no new file or temporary file is
// left.
TEST(ExportSessions, EscapeBetweenBandsLeavesNoPng) {
  const std::string dir = TestDir();
  std::ofstream(dir + "/old.png") << "precious";
  setenv("RASQET_BAND_PIXELS", "9001", 1);
  CommandResult t = Session(dir, FirstOptions(1000, 750) + "esc\nexport \"PNG File\" old.png\n" +
                                     "esc\n" + Section("new.png"));
  unsetenv("RASQET_BAND_PIXELS");
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has("status: Preparing image... 1%\nstatus: Saving cancelled\nend of export"))
      << t.output;
  EXPECT_TRUE(t.Has("status: Saving cancelled\nend of WBSM")) << t.output;
  EXPECT_FALSE(t.Has("Saving PNG")) << t.output;
  EXPECT_EQ(Text(dir + "/old.png"), "precious");
  EXPECT_EQ(Outputs(dir), (std::vector<std::string>{"old.png"}));
}

// The PNG writer works beside the drawing, but the status line shows what a writer after it
// would: every percentage from the first row's on, once the last band is drawn.
TEST(ExportSessions, PngProgressIsTheSameWhateverTheWriterDidMeanwhile) {
  const std::string dir = TestDir();
  setenv("RASQET_BAND_PIXELS", "9001", 1);
  const CommandResult t =
      Session(dir, FirstOptions(1000, 750) + "export \"PNG File\" banded.png\n");
  unsetenv("RASQET_BAND_PIXELS");
  ASSERT_EQ(t.exitCode, 0) << t.output;
  std::string expected = "status: Preparing image... 98%\nstatus: (cleared)\n";
  expected += "status: Saving PNG file...\n";
  for (int percent = 0; percent < 100; ++percent) {
    expected += "status: Saving PNG file... " + std::to_string(percent) + "%\n";
  }
  expected += "status: (cleared)\nend of export";
  EXPECT_TRUE(t.Has(expected)) << t.output;
}

// A missing folder, a device or a pipe under the file's name and a file size limit (a full
// disk as far as the writer can tell): an error box each time, and the folder as it was. A
// target that is no regular file is refused before the picture is drawn.
TEST(ExportSessions, SaveFailuresLoseNothing) {
  const std::string dir = TestDir();
  CommandResult t = Session(dir, FirstOptions(64, 48) + Section("none/x.jpg") +
                                     Section("none/x.bmp") + Section("none/x.png"));
  ASSERT_EQ(t.exitCode, 0) << t.output;
  // The second line of each box is the system's reason.
  EXPECT_TRUE(
      t.Has("error box: Error: Cannot Open Input File No such file or directory\n"
            "           none/x.jpg: No such file or directory\n"))
      << t.output;
  EXPECT_TRUE(
      t.Has("error box: Error: Cannot Open Input File none/x.bmp\n"
            "           none/x.bmp: No such file or directory\n"))
      << t.output;
  EXPECT_TRUE(
      t.Has("error box: Error saving PNG file!\n"
            "           none/x.png: No such file or directory\n"))
      << t.output;
  EXPECT_TRUE(Outputs(dir).empty());

  if (fs::exists("/dev/full")) {
    for (const char* name : {"full.jpg", "full.bmp", "full.png"}) {
      fs::create_symlink("/dev/full", dir + "/" + name);
    }
  }
  ASSERT_EQ(mkfifo((dir + "/pipe.jpg").c_str(), 0600), 0);
  // The pipe at the end of 3 links, and of 41, more than the system follows.
  fs::create_directories(dir + "/links");
  for (int i = 1; i <= 40; ++i) {
    fs::create_symlink(i == 1 ? "../pipe.jpg" : std::to_string(i - 1),
                       dir + "/links/" + std::to_string(i));
  }
  fs::create_symlink("links/2", dir + "/near.jpg");
  fs::create_symlink("links/40", dir + "/deep.png");
  t = Session(dir, Section("full.jpg") + Section("full.bmp") + Section("full.png") +
                       Section("pipe.jpg") + "export \"PNG File\" pipe.jpg\n" +
                       Section("near.jpg") + Section("deep.png") +
                       "export \"PNG File\" deep.png\n");
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(
      t.Has("error box: Error: Cannot write deep.png: Too many levels of symbolic "
            "links\nend of WBSM\n"))
      << t.output;
  EXPECT_TRUE(t.Has("error box: Error: Cannot write " + dir +
                    "/deep.png: Too many levels of symbolic links\nend of export \"PNG File\""))
      << t.output;
  for (const char* name : {"full.jpg", "full.bmp", "full.png", "pipe.jpg", "near.jpg"}) {
    if (!fs::exists(dir + "/" + name)) continue;
    EXPECT_TRUE(t.Has("prompt: Opposite corner: 16,10\nerror box: Error: " + std::string(name) +
                      " is not a regular file\nend of WBSM\n"))
        << name << "\n"
        << t.output;
  }
  EXPECT_TRUE(t.Has("error box: Error: " + dir +
                    "/pipe.jpg is not a regular file\n"
                    "end of export \"PNG File\""))
      << t.output;
  EXPECT_FALSE(t.Has("Preparing image")) << t.output;
  EXPECT_TRUE(fs::is_fifo(dir + "/pipe.jpg"));

  // Files larger than 4 KiB cannot be written: the old ones stay.
  const std::string limited = TestDir() + "/limited";
  fs::create_directories(limited);
  for (const char* name : {"k.jpg", "k.bmp", "k.png"}) {
    std::ofstream(limited + "/" + name) << "precious";
  }
  std::ofstream(limited + "/session.txt")
      << FirstOptions(800, 600) + Section("k.jpg") + Section("k.bmp") + Section("k.png");
  const std::string command = "cd " + ShellQuote(limited) + " && (trap '' XFSZ; ulimit -f 4; " +
                              ShellQuote(RASQET_HOST) + " --strict --module " +
                              ShellQuote(kModule) +
                              " --registry registry.reg --script session.txt) 2>&1";
  const std::string output = rasqet::test::RunCommand(command).output;
  EXPECT_NE(output.find("error box: Error: Cannot Write Output File\n"
                        "           k.jpg: File too large\nstatus: (cleared)\nend of "
                        "WBSM\n> WBSM\nprompt: Filename: k.bmp"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("error box: Error: Cannot Write Output File\n"
                        "           k.bmp: File too large\nstatus: (cleared)\nend of "
                        "WBSM\n> WBSM\nprompt: Filename: k.png"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("error box: Error saving PNG file!\n           k.png: File too large\n"),
            std::string::npos)
      << output;
  for (const char* name : {"k.jpg", "k.bmp", "k.png"})
    EXPECT_EQ(Text(limited + "/" + name), "precious") << name;
  EXPECT_EQ(Outputs(limited), (std::vector<std::string>{"k.bmp", "k.jpg", "k.png"}));
}

// Normal shows more of the drawing beside the section, Blank fills that margin with the
// background, Crop shrinks the bitmap to the section.
TEST(ExportSessions, SpareAreaModes) {
  const std::string dir = TestDir();
  // 16 x 10 of the sample plan on 800 x 600: 50 rows above and below; the dimension line at
  // y = -1 (magenta) lies in the bottom margin.
  CommandResult t = Session(dir, FirstOptions(800, 600, "1011") + Section("normal.png") +
                                     Options(800, 600, "1012") + Section("blank.png") +
                                     Options(800, 600, "1013") + Section("crop.png"));
  ASSERT_EQ(t.exitCode, 0) << t.output;
  auto magentaBelow = [](const PngSupport::DecodedPng& picture, int fromRow) {
    int count = 0;
    for (int y = fromRow; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) count += picture.At(x, y) == 0xFF00FF;
    }
    return count;
  };
  const auto normal = PngSupport::DecodePngFile(dir + "/normal.png");
  const auto blank = PngSupport::DecodePngFile(dir + "/blank.png");
  const auto crop = PngSupport::DecodePngFile(dir + "/crop.png");
  EXPECT_EQ(normal.height, 600);
  EXPECT_GT(magentaBelow(normal, 552), 0);
  EXPECT_EQ(blank.height, 600);
  EXPECT_EQ(magentaBelow(blank, 550), 0);
  for (int x = 0; x < 800; ++x) {
    EXPECT_EQ(blank.At(x, 0), 0xFFFFFFu);
    EXPECT_EQ(blank.At(x, 599), 0xFFFFFFu);
  }
  EXPECT_EQ(crop.width, 800);
  EXPECT_EQ(crop.height, 500);
  // The walls' corners (0,0) and (16,10) at the cropped picture's corners.
  EXPECT_EQ(crop.At(1, 1), 0x000000u);
  EXPECT_EQ(crop.At(798, 498), 0x000000u);
}

// Black and white: black on white only, in every format; the palette is restored afterwards.
TEST(ExportSessions, BlackAndWhiteSection) {
  const std::string dir = TestDir();
  CommandResult t =
      Session(dir, FirstOptions(320, 240, "1012 2015") + Section("bw.png") + Section("bw.bmp"));
  ASSERT_EQ(t.exitCode, 0) << t.output;
  const auto picture = PngSupport::DecodePngFile(dir + "/bw.png");
  int black = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.At(x, y);
      ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << x << "," << y << ": " << std::hex << p;
      black += p == 0;
    }
  }
  EXPECT_GT(black, 1000);
  EXPECT_TRUE(t.Has("redraw: background colour 15, 1 palette entries not black")) << t.output;
}

TEST(ExportSessions, WholeDrawingExports) {
  const std::string dir = TestDir();
  CommandResult t = Session(
      dir, FirstOptions(1024, 768, "1004") + "export \"PNG File\" whole.png\n" +
               "export \"JPEG File\" whole.jpg\nSAVEBMP\nwhole.png.bmp\n" + "SAVEBMP\nnamed.png\n");
  ASSERT_EQ(t.exitCode, 0) << t.output;
  const auto png = PngSupport::DecodePngFile(dir + "/whole.png");
  const auto jpeg = JpegSupport::DecodeJpegStrict(Bytes(dir + "/whole.jpg"));
  EXPECT_TRUE(JpegSupport::ReadJpegCoefficients(Bytes(dir + "/whole.jpg")).progressive);
  EXPECT_EQ(jpeg.width, 1024);
  // SAVEBMP writes BMP whatever the name says.
  EXPECT_EQ(Text(dir + "/named.png").substr(0, 2), "BM");
  EXPECT_EQ(Bytes(dir + "/named.png"), Bytes(dir + "/whole.png.bmp"));

  // Hidden layers: the construction line and circle (light grey) are not drawn, the north
  // arrow on the same layer is; the hidden reference mark at (-2, 12) widens the extents, so
  // the walls' top edge (y = 10) lies about 150 rows down.
  int grey = 0, arrow = 0;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      grey += png.At(x, y) == 0xC0C0C0;
      arrow += x > 960 && png.At(x, y) == 0;
    }
  }
  EXPECT_EQ(grey, 0);
  EXPECT_GT(arrow, 50);
  int wallTop = 0;
  while (wallTop < png.height && png.At(512, wallTop) != 0) ++wallTop;
  EXPECT_GT(wallTop, 140);
  EXPECT_LT(wallTop, 160);
}

// Several bands tile the raster: no rows left blank at the bottom, and lines run on across the
// seams without a step.
TEST(ExportSessions, BandsMeetWithoutSeams) {
  const std::string dir = TestDir();
  std::ofstream(dir + "/drawing.dxf") << kBandDrawing;
  CommandResult t = Session(dir,
                            FirstOptions(4000, 3000, "1012") + "export \"PNG File\" bands.png\n" +
                                Options(3000, 2001) + "export \"PNG File\" odd.png\n",
                            {"--drawing", dir + "/drawing.dxf"});
  ASSERT_EQ(t.exitCode, 0) << t.output;
  // The bands' rounding does not leak into the picture: it is the size asked for.
  EXPECT_EQ(PngSupport::DecodePngFile(dir + "/odd.png").height, 2001);
  const auto picture = PngSupport::DecodePngFile(dir + "/bands.png");
  ASSERT_EQ(picture.width, 4000);
  ASSERT_EQ(picture.height, 3000);
  // The solid fills the frame but for a row or two of margin: the last rows are blue too.
  for (int x = 10; x < 3990; x += 100) {
    EXPECT_EQ(picture.At(x, 2995), 0x0000FFu) << x;
    EXPECT_EQ(picture.At(x, 4), 0x0000FFu) << x;
  }
  // The red diagonal moves 4/3 column a row and the green line none, across seams as within
  // bands.
  int lastRed = -1, lastGreen = -1;
  for (int y = 5; y < 2995; ++y) {
    int red = -1, green = -1;
    for (int x = 0; x < 4000 && (red < 0 || green < 0); ++x) {
      if (red < 0 && picture.At(x, y) == 0xFF0000) red = x;
      if (green < 0 && picture.At(x, y) == 0x00FF00) green = x;
    }
    ASSERT_GE(green, 0) << y;
    if (red < 0) {
      // Where the two lines cross, the green one is drawn over the red.
      EXPECT_NEAR(green, lastRed - 4.0 / 3, 2) << "row " << y;
      lastRed = -1;
      continue;
    }
    if (lastRed >= 0) {
      EXPECT_NEAR(lastRed - red, 4.0 / 3, 1.0) << "row " << y;
      EXPECT_NEAR(green, lastGreen, 1) << "row " << y;
    }
    lastRed = red;
    lastGreen = green;
  }
}

// Sizes the writer would refuse are refused before the picture is drawn, which at these sizes
// would take minutes and gigabytes: no "Preparing image...", the writer's message, no file.
// (The dialog's edits take four digits; the host's clipboard size can be anything.)
TEST(ExportSessions, RefusedSizesStopBeforeDrawing) {
  const struct {
    int width, height;
    const char* save;  // session lines after the options
  } kCases[] = {
      {46000, 46000, "SAVEBMP\nbig.bmp\n"},            // over 4 GiB
      {70000, 10, "export \"JPEG File\" wide.jpg\n"},  // over 65535 columns
      {10, 65536, "WBSM\ntall.jpg\n0,0\n16,10\n"},     // over 65535 rows
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.save);
    const std::string dir = TestDir();
    const CommandResult t = Session(
        dir, c.save, {"--clipboard", std::to_string(c.width) + "x" + std::to_string(c.height)});
    ASSERT_EQ(t.exitCode, 0) << t.output;
    EXPECT_TRUE(t.Has("error box: Error: Image Too Large\n")) << t.output;
    EXPECT_FALSE(t.Has("Preparing image")) << t.output;
    EXPECT_TRUE(Outputs(dir).empty());
  }
}

// A site far from the drawing's origin: the host takes the window as 32-bit floats, which are
// half a unit apart there, coarser than a pixel; the picture is written and the status line
// says how far off its lines may be.
TEST(ExportSessions, FarFromTheOriginSaysSo) {
  const std::string dir = TestDir();
  std::ofstream(dir + "/drawing.dxf")
      << "0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n8\n0\n10\n500000\n20\n5000000\n11\n500100\n21\n5000075\n"
         "0\nENDSEC\n0\nEOF\n";
  const CommandResult t = Session(dir, FirstOptions(4000, 3000) + "export \"PNG File\" site.png\n",
                                  {"--drawing", dir + "/drawing.dxf"});
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(
      t.Has("status: (cleared)\nstatus: Warning: the drawing lies so far from its origin "
            "that lines in this picture may be up to 10 pixels off\n"))
      << t.output;
  EXPECT_EQ(PngSupport::DecodePngFile(dir + "/site.png").width, 4000);
}

// The dialog's PNG choices reach the file: the zlib header names the level class (0 fastest,
// 2 default, 3 maximum), and the file holds no chunk but IHDR, gAMA, pHYs, IDAT and IEND.
TEST(ExportSessions, PngLevelFromTheDialog) {
  const std::string dir = TestDir();
  CommandResult t =
      Session(dir, FirstOptions(64, 48, "1006") + Section("fast.png") + Options(64, 48, "1007") +
                       Section("default.png") + Options(64, 48, "1008") + Section("maximum.png"));
  ASSERT_EQ(t.exitCode, 0) << t.output;
  const struct {
    const char* name;
    int levelClass;
  } kCases[] = {{"fast.png", 0}, {"default.png", 2}, {"maximum.png", 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto chunks = PngSupport::ReadPngChunks(Bytes(dir + "/" + c.name));
    std::string types;
    for (const auto& chunk : chunks) types += chunk.type + " ";
    EXPECT_EQ(types, "IHDR gAMA pHYs IDAT IEND ");
    EXPECT_EQ(chunks.at(3).data.at(1) >> 6, c.levelClass);
    EXPECT_EQ(PngSupport::DecodePngFile(dir + "/" + c.name).width, 64);
  }
}

// A size that cannot be made, and a drawing with nothing in it: the reason on the status line,
// an error box, and no file.
TEST(ExportSessions, NothingIsWrittenWithoutAPicture) {
  const std::string kNoArea =
      "status: Error: Nothing to draw: no area (an empty drawing, or corners on one point as "
      "32-bit floats hold them)\n";
  const std::string dir = TestDir();
  CommandResult t = Session(dir, FirstOptions(64, 48) + Section("point.png", "3,3", "3,3"));
  ASSERT_EQ(t.exitCode, 0) << t.output;
  const std::string invalid =
      "status: Preparing image...\nstatus: Error: Invalid bitmap size\n"
      "error box: Error: Couldn't create bitmap\nend of WBSM\n";
  EXPECT_TRUE(t.Has("status: Preparing image...\n" + kNoArea +
                    "error box: Error: Couldn't create bitmap\nend of WBSM\n"))
      << t.output;
  // The host's clipboard size can be larger than any raster.
  const std::string other = dir + "/clipboard";
  fs::create_directories(other);
  t = Session(other, Section("huge.png"), {"--clipboard", "70000x70000"});
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has(invalid)) << t.output;

  // An empty drawing exports nothing either.
  std::ofstream(dir + "/drawing-empty.dxf") << "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
  t = Session(dir, "export \"PNG File\" empty.png\nSAVEBMP\nempty.bmp\n",
              {"--drawing", dir + "/drawing-empty.dxf"});
  ASSERT_EQ(t.exitCode, 0) << t.output;
  EXPECT_TRUE(t.Has(kNoArea + "error box: Error: Couldn't create bitmap\n"
                              "end of export \"PNG File\"\n"))
      << t.output;
  EXPECT_TRUE(Outputs(dir).empty());
}

}  // namespace

// The DXF fixtures exported through the Rasqet module by rasqet-host as "PNG File" at
// 480 x 360: each picture matches its reference exactly (the rasteriser and the stand-in GDI
// are ours, so nothing may move a pixel). RASQET_UPDATE_PICTURES=1 writes new references.
#include <cstdlib>

#include "support/hostsession.h"

namespace {

using rasqet::test::CommandResult;
using rasqet::test::RunHost;
using rasqet::test::TestDir;

TEST(DxfExport, FixturesExportAsTheirReferencePictures) {
  bool update = std::getenv("RASQET_UPDATE_PICTURES") != nullptr;
  std::string dir = TestDir();
  for (const char* name : {"blocks", "text", "characters", "ellipse", "spline", "bulge", "hatch"}) {
    std::string drawing = std::string(STANDIN_TEST_DATA) + "/drawings/" + name + ".dxf";
    std::string picture = dir + "/" + name + ".png";
    CommandResult t = RunHost(dir, RASQET_MODULE, "export \"PNG File\" " + picture + "\n",
                              {"--strict", "--drawing", drawing, "--clipboard", "480x360"});
    ASSERT_EQ(t.exitCode, 0) << name << "\n" << t.output;
    std::string reference = std::string(STANDIN_TEST_DATA) + "/drawings/" + name + "-export.png";
    std::string command = "/usr/bin/python3 " STANDIN_TEST_SOURCE "/compare_picture.py " +
                          std::string(update ? "--update " : "") +
                          rasqet::test::ShellQuote(picture) + " " +
                          rasqet::test::ShellQuote(reference) + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
  }
}

}  // namespace

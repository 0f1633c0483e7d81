// The export routines' picture of the whole drawing as the host sees it: which window the
// extents give, a drawing of one point included, and the refusal of an empty one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "host/entitytypes.h"
#include "modulefixture.h"
#include "support/testfiles.h"

namespace {

class DrawingExportTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    exportOptions.flags = 0;  // the stored size, not the clipboard's
    exportOptions.width = 64;
    exportOptions.height = 48;
  }

  // Runs the "PNG File" export routine on entities of these types whose extents the host
  // gives as extents.
  void Export(const std::vector<std::uint8_t>& types, ExtentsRec extents) {
    Host().entities.clear();
    for (std::uint8_t type : types) {
      EntityRec entity = {};
      entity.type = type;
      Host().entities.push_back(entity);
    }
    Host().extents = extents;
    Host().views.clear();
    Host().drawnTypes.clear();
    Host().errorBoxes.clear();
    Host().statusLines.clear();
    std::filesystem::remove(file);
    ASSERT_EQ(Host().exports.at(1).description, "PNG File");
    Host().exportFileName = file;
    Host().exports[1].routine();
  }

  std::string file = rasqet::test::ScratchFile("drawingexport.png");
};

ExtentsRec Extents(float x0, float y0, float x1, float y1) {
  ExtentsRec extents = {};
  extents.x0 = x0;
  extents.y0 = y0;
  extents.x1 = x1;
  extents.y1 = y1;
  return extents;
}

// Extents of one point (a POINT, a zero-length line, everything at one place, the origin
// too) show it in the middle of a small window of the picture's aspect, as a section of no
// width is widened; with no entity at all there is nothing to draw.
TEST_F(DrawingExportTest, OnePointIsShownInTheMiddle) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> types;
    float x, y;
  } kCases[] = {
      {"a point", {kEntityPoint}, 3, -4},
      {"a point at the origin", {kEntityPoint}, 0, 0},
      {"a line of no length", {kEntityLine}, 2.5f, 7},
      {"two points on one place", {kEntityPoint, kEntityPoint}, -1, -1},
      {"a point far from the origin", {kEntityPoint}, 5e6f, -3e6f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Export(c.types, Extents(c.x, c.y, c.x, c.y));
    EXPECT_TRUE(Host().errorBoxes.empty()) << Host().errorBoxes.front();
    ASSERT_EQ(Host().views.size(), 1u);
    const auto& view = Host().views[0];
    const double wide = static_cast<double>(view.x1) - view.x0;
    const double tall = static_cast<double>(view.y1) - view.y0;
    EXPECT_GT(wide, 0);
    EXPECT_NEAR(wide / tall, 64.0 / 48, 1e-3);
    EXPECT_NEAR((static_cast<double>(view.x0) + view.x1) / 2, c.x, wide / 64);
    EXPECT_NEAR((static_cast<double>(view.y0) + view.y1) / 2, c.y, tall / 48);
    EXPECT_EQ(Host().drawnTypes, std::vector<int>(c.types.begin(), c.types.end()));
    EXPECT_TRUE(std::filesystem::exists(file));
  }
}

TEST_F(DrawingExportTest, AnEmptyDrawingIsRefused) {
  Export({}, Extents(0, 0, 0, 0));
  EXPECT_EQ(Host().errorBoxes, std::vector<std::string>{"Error: Couldn't create bitmap"});
  EXPECT_TRUE(Host().views.empty());
  EXPECT_FALSE(std::filesystem::exists(file));
  // A hidden point is no content either.
  Host().hiddenLayers = {0};
  Export({kEntityPoint}, Extents(0, 0, 0, 0));
  EXPECT_EQ(Host().errorBoxes, std::vector<std::string>{"Error: Couldn't create bitmap"});
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace

// The rasteriser and the black-and-white switch as the host sees them: the bands' views and
// fills, the colours, which entities are drawn, and the GDI objects and devices given back.
#include "host/rasteriser.h"

#include <standin/win32standin.h>

#include "host/blackandwhite.h"
#include "modulefixture.h"

namespace {

using Quorvante::RasterImage;

class RasteriserTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    gdiBefore = StandinLiveGdiObjects();
  }
  void TearDown() override {
    // Every path gives back what it made, and the output is on the screen again.
    EXPECT_EQ(StandinLiveGdiObjects(), gdiBefore);
    EXPECT_TRUE(Host().devices.empty());
    StandinSetBitmapPixelLimit(0);
    ModuleTest::TearDown();
  }

  int Rasterise(std::int32_t width, std::int32_t height, WorldRect rect) {
    return RasteriseSection(image, width, height, rect);
  }

  static EntityRec Entity(std::uint8_t type, std::int16_t layer) {
    EntityRec entity = {};
    entity.type = type;
    entity.layer = layer;
    return entity;
  }

  RasterImage image;
  int gdiBefore = 0;
};

// Every band shows the whole picture's window on the whole picture's pixel rectangle, moved up
// by the band's first row; the picture is exactly the size asked for.
TEST_F(RasteriserTest, BandsMoveThePictureNotTheWindow) {
  ASSERT_EQ(Rasterise(4000, 3000, {0, 0, 3999, 2999}), 1);
  EXPECT_EQ(image.Width(), 4000);
  EXPECT_EQ(image.Height(), 3000);
  ASSERT_EQ(Host().views.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& view = Host().views[i];
    SCOPED_TRACE(i);
    // The rectangle's edges a quarter pixel inside the picture's outer pixels.
    EXPECT_FLOAT_EQ(view.x0, -0.25f);
    EXPECT_FLOAT_EQ(view.x1, 3999.75f);
    EXPECT_FLOAT_EQ(view.y0, -0.75f);
    EXPECT_FLOAT_EQ(view.y1, 2999.25f);
    const int first = 750 * static_cast<int>(i);
    EXPECT_EQ(std::vector<int>({view.pixels.x0, view.pixels.y0, view.pixels.x1, view.pixels.y1}),
              std::vector<int>({0, -first, 4000, 3000 - first}));
  }
  ASSERT_EQ(Host().fills.size(), 4u);
  for (const PixelRect& background : Host().fills) {
    EXPECT_EQ(std::vector<int>({background.x0, background.y0, background.x1, background.y1}),
              std::vector<int>({0, 0, 4000, 750}));
  }
  // How many bands are drawn, between bands.
  EXPECT_EQ(Host().statusLines,
            (std::vector<std::string>{"Preparing image...", "Preparing image... 25%",
                                      "Preparing image... 50%", "Preparing image... 75%", ""}));
}

// Esc held stops the drawing between two bands: nothing more is drawn, everything is given
// back, and the status line says the save was cancelled.
TEST_F(RasteriserTest, EscapeStopsBetweenBands) {
  StandinSetKeyDown(VK_ESCAPE, TRUE);
  EXPECT_EQ(Rasterise(4000, 3000, {0, 0, 3999, 2999}), kRasteriseCancelled);
  StandinSetKeyDown(VK_ESCAPE, FALSE);
  EXPECT_EQ(Host().views.size(), 1u);
  EXPECT_EQ(Host().statusLines,
            (std::vector<std::string>{"Preparing image...", "Preparing image... 25%",
                                      "Saving cancelled"}));
  // One band has nothing between: Esc is the save's to see.
  StandinSetKeyDown(VK_ESCAPE, TRUE);
  EXPECT_EQ(Rasterise(800, 600, {0, 0, 4, 3}), kRasterised);
  StandinSetKeyDown(VK_ESCAPE, FALSE);
}

TEST_F(RasteriserTest, BackgroundColourOfTheDrawingOrWhite) {
  Host().header.backgroundColour = 7;
  ASSERT_EQ(Rasterise(800, 600, {0, 0, 4, 3}), 1);
  EXPECT_EQ(Host().colours, (std::vector<int>{7, 7}));
  // Black and white uses white even when the host offers no palette to switch.
  exportOptions.blackAndWhite = 1;
  Host().colours.clear();
  ASSERT_EQ(Rasterise(800, 600, {0, 0, 4, 3}), 1);
  EXPECT_EQ(Host().colours, (std::vector<int>{15, 15}));
}

TEST_F(RasteriserTest, HiddenLayersShowOnlyAnnotations) {
  Host().hiddenLayers = {1};
  Host().entities = {Entity(kEntityLine, 0),          Entity(kEntityLine, 1),
                     Entity(kEntityAnnotation, 1),    Entity(kEntityReferenceMark, 1),
                     Entity(kEntityReferenceMark, 0), Entity(kEntityCircle, 2)};
  ASSERT_EQ(Rasterise(800, 600, {0, 0, 4, 3}), 1);
  EXPECT_EQ(Host().drawnTypes, (std::vector<int>{kEntityLine, kEntityAnnotation,
                                                 kEntityReferenceMark, kEntityCircle}));
}

TEST_F(RasteriserTest, NormalFillsOnlyTheBackground) {
  ASSERT_EQ(Rasterise(800, 600, {0, 0, 16, 10}), 1);
  ASSERT_EQ(Host().fills.size(), 1u);
  const PixelRect& background = Host().fills[0];
  EXPECT_EQ(background.x1, 800);
  EXPECT_EQ(background.y1, 600);
}

// Blank: the margins the widening added take the background again, after the entities.
TEST_F(RasteriserTest, BlankFillsTheMargins) {
  exportOptions.spareAreaMode = kSpareAreaBlank;
  const struct {
    std::int32_t width, height;
    WorldRect rect;
    std::vector<PixelRect> fills;  // after each band's background
  } kCases[] = {
      // Too wide: 50 rows at the top and the bottom.
      {800, 600, {0, 0, 16, 10}, {{0, 0, 800, 50}, {0, 550, 800, 600}}},
      // Too tall: 100 columns at each side.
      {800, 600, {0, 0, 10, 10}, {{0, 0, 100, 600}, {700, 0, 800, 600}}},
      // The aspect already (799 x 599 pitches between the edges): nothing.
      {800, 600, {0, 0, 799, 599}, {}},
  };
  for (const auto& c : kCases) {
    Host().fills.clear();
    ASSERT_EQ(Rasterise(c.width, c.height, c.rect), 1);
    ASSERT_EQ(Host().fills.size(), c.fills.size() + 1);
    for (std::size_t i = 0; i < c.fills.size(); ++i) {
      const PixelRect& got = Host().fills[i + 1];
      const PixelRect& want = c.fills[i];
      EXPECT_EQ(std::vector<int>({got.x0, got.y0, got.x1, got.y1}),
                std::vector<int>({want.x0, want.y0, want.x1, want.y1}))
          << i;
    }
  }
}

// With several bands only the first and the last meet the top and bottom margins.
TEST_F(RasteriserTest, BlankRowsInTheOuterBandsOnly) {
  exportOptions.spareAreaMode = kSpareAreaBlank;
  // 4000 x 3000 in four bands of 750 rows; 16 x 10 widens by 250 rows at the top and at the
  // bottom.
  ASSERT_EQ(Rasterise(4000, 3000, {0, 0, 16, 10}), 1);
  std::vector<std::vector<int>> fills;
  for (const PixelRect& f : Host().fills) fills.push_back({f.x0, f.y0, f.x1, f.y1});
  const std::vector<int> background = {0, 0, 4000, 750};
  EXPECT_EQ(
      fills,
      (std::vector<std::vector<int>>{
          background, {0, 0, 4000, 250}, background, background, background, {0, 500, 4000, 750}}));
}

TEST_F(RasteriserTest, FailuresAreReportedAndReleaseEverything) {
  const struct {
    std::int32_t width, height;
    WorldRect rect;
    long long bitmapLimit;
    const char* status;
  } kCases[] = {
      {0, 600, {0, 0, 4, 3}, 0, "Error: Invalid bitmap size"},
      {800, -1, {0, 0, 4, 3}, 0, "Error: Invalid bitmap size"},
      {70000, 70000, {0, 0, 4, 3}, 0, "Error: Invalid bitmap size"},
      {800,
       600,
       {0, 0, 0, 0},
       0,
       "Error: Nothing to draw: no area (an empty drawing, or corners on one point as 32-bit "
       "floats hold them)"},
      {800,
       600,
       {2, 2, 2, 2},
       0,
       "Error: Nothing to draw: no area (an empty drawing, or corners on one point as 32-bit "
       "floats hold them)"},
      {800, 600, {0, 0, 4, 3}, 1000, "Error: Out of memory!"},
      {4000, 3000, {0, 0, 4, 3}, 2999999, "Error: Out of memory!"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    Host().statusLines.clear();
    StandinSetBitmapPixelLimit(c.bitmapLimit);
    EXPECT_EQ(Rasterise(c.width, c.height, c.rect), 0);
    EXPECT_EQ(Host().statusLines, (std::vector<std::string>{"Preparing image...", c.status}));
    EXPECT_EQ(StandinLiveGdiObjects(), gdiBefore);
  }
}

TEST_F(RasteriserTest, BlackAndWhiteSwitchesThePaletteAndBack) {
  exportOptions.blackAndWhite = 1;
  Host().header.backgroundColour = 9;
  std::vector<std::uint32_t> colours(256);
  for (std::size_t i = 0; i < 256; ++i) colours[i] = 0x010101u * std::uint32_t(i);
  Host().palette = colours;
  EnterBlackAndWhite();
  EXPECT_EQ(Host().header.backgroundColour, 15);
  EXPECT_EQ(Host().redraws, 1);
  for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(Host().palette[i], i == 15 ? colours[i] : 0u);
  LeaveBlackAndWhite();
  EXPECT_EQ(Host().palette, colours);
  EXPECT_EQ(Host().header.backgroundColour, 9);
  EXPECT_EQ(Host().redraws, 2);
  // A second leave has nothing to restore.
  LeaveBlackAndWhite();
  EXPECT_EQ(Host().redraws, 2);

  // Off: nothing changes.
  exportOptions.blackAndWhite = 0;
  EnterBlackAndWhite();
  LeaveBlackAndWhite();
  EXPECT_EQ(Host().redraws, 2);
}

TEST_F(RasteriserTest, CropShrinksTheStoredSize) {
  exportOptions.width = 800;
  exportOptions.height = 600;
  CropBitmapToSection({0, 0, 16, 10});
  EXPECT_EQ(exportOptions.width, 800);
  EXPECT_EQ(exportOptions.height, 500);
}

}  // namespace

// The DXF reader on the fixture plan.dxf, and where it reports a broken file.
#include "standin/dxf/dxfreader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "standin/drawing/drawing.h"
#include "standin/drawing/palette.h"
#include "support/testfiles.h"

namespace {

using namespace rasqethost;
using rasqet::test::ScratchFile;

// Reads plan.dxf from disk and checks its layers, its entities in file order and their resolved
// colours. The test passes only if the reader skipped exactly one IMAGE entity.
TEST(DxfReader, ReadsTheFixture) {
  Drawing drawing;
  DxfResult result = ReadDxf(STANDIN_TEST_DATA "/plan.dxf", drawing);
  ASSERT_TRUE(result.ok) << result.error;
  // skipped maps an entity type name to how many of that type the reader passed over. Comparing
  // the whole map means any other unhandled type in the fixture also fails the test.
  EXPECT_EQ(result.skipped, (std::map<std::string, int>{{"IMAGE", 1}}));

  ASSERT_EQ(drawing.layers.size(), 4u);
  // The lambda finds a layer by name through LayerIndex and returns a copy, so each check sees the
  // layer as the reader left it.
  auto layer = [&](const char* name) { return drawing.layers[drawing.LayerIndex(name)]; };
  EXPECT_FALSE(layer("0").hidden);
  EXPECT_FALSE(layer("WALLS").hidden);
  EXPECT_TRUE(layer("OFF").hidden);     // negative colour: off
  EXPECT_TRUE(layer("FROZEN").hidden);  // flag 1: frozen

  // The block's line is not an entity of the drawing.
  ASSERT_EQ(drawing.entities.size(), 9u);
  const Entity& line = drawing.entities[0];
  EXPECT_EQ(line.type, kLine);
  // colour is compared with a palette constant, so a by-layer colour must already be resolved to
  // the layer's colour when the file is read.
  EXPECT_EQ(line.colour, kRed);  // by layer WALLS, colour 1
  EXPECT_EQ(line.points[1].x, 20.0);

  const Entity& outline = drawing.entities[1];
  EXPECT_EQ(outline.type, kPolyline);
  EXPECT_TRUE(outline.closed);
  EXPECT_EQ(outline.points.size(), 4u);
  EXPECT_EQ(outline.width, 0.5);

  const Entity& polyline = drawing.entities[2];
  EXPECT_EQ(polyline.type, kPolyline);
  EXPECT_FALSE(polyline.closed);
  EXPECT_EQ(polyline.points.size(), 3u);
  EXPECT_EQ(polyline.colour, kCyan);

  EXPECT_EQ(drawing.entities[3].type, kCircle);
  EXPECT_EQ(drawing.entities[3].radius, 2.5);
  EXPECT_EQ(drawing.entities[3].colour, kGreen);
  EXPECT_EQ(drawing.entities[4].type, kArc);
  EXPECT_EQ(drawing.entities[4].StartAngle(), 90.0);
  EXPECT_EQ(drawing.entities[4].colour, kMagenta);

  // A solid's corners 1, 2, 3, 4 run 1, 2, 4, 3 around its outline.
  const Entity& solid = drawing.entities[5];
  EXPECT_EQ(solid.type, kSolid);
  ASSERT_EQ(solid.points.size(), 4u);
  // Corners given in file order 1, 2, 3, 4 are stored as 1, 2, 4, 3. Index 2 therefore holds the
  // file's fourth corner, here (16, 3).
  EXPECT_EQ(solid.points[2].x, 16.0);
  EXPECT_EQ(solid.points[2].y, 3.0);
  EXPECT_EQ(solid.colour, kYellow);

  EXPECT_EQ(drawing.entities[6].type, kPoint);
  // The point's colour only has to differ from kWhite; no particular colour is required.
  EXPECT_NE(drawing.entities[6].colour, kWhite);
  // Entity 7 is checked only through its layer index, which must name a hidden layer.
  EXPECT_TRUE(drawing.layers[drawing.entities[7].layer].hidden);
}

// Each case parses a small hand-built text, and its message must name the file and the line it
// cites.
TEST(DxfReader, ReportsWhereAFileIsBroken) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const std::string head = "0\nSECTION\n2\nENTITIES\n";
  const Case cases[] = {
      {"group code", head + "zero\nLINE\n", "t.dxf:5: 'zero' is not a group code"},
      {"colour out of 16 bits", head + "0\nLINE\n62\n-2147483648\n0\nENDSEC\n",
       "t.dxf:8: '-2147483648' does not fit (group 62): -32768 to 32767"},
      {"colour number", head + "0\nLINE\n62\n300\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n",
       "t.dxf:5: LINE has colour number 300, not one of 0 to 256"},
      {"number", head + "0\nLINE\n10\n1.5x\n20\n0\n0\nENDSEC\n",
       "t.dxf:8: '1.5x' is not a number (group 10)"},
      {"missing value", head + "0\n", "t.dxf:5: group code without a value"},
      {"no ENDSEC", head + "0\nPOINT\n10\n1\n20\n2\n", "t.dxf:1: section ENTITIES has no ENDSEC"},
      {"missing y", head + "0\nPOINT\n10\n1\n0\nENDSEC\n0\nEOF\n",
       "t.dxf:5: POINT needs a point in groups 10 and 20"},
      {"circle radius", head + "0\nCIRCLE\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n",
       "t.dxf:5: CIRCLE needs a centre and a positive radius"},
      {"seqend", head + "0\nPOLYLINE\n0\nVERTEX\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n",
       "t.dxf:5: POLYLINE without SEQEND"},
      {"polyline without vertices", head + "0\nPOLYLINE\n66\n1\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n",
       "t.dxf:5: POLYLINE has no vertices"},
      {"lightweight polyline without vertices", head + "0\nLWPOLYLINE\n90\n3\n0\nENDSEC\n0\nEOF\n",
       "t.dxf:5: LWPOLYLINE has no vertices"},
      {"closed lightweight polyline without vertices",
       head + "0\nLWPOLYLINE\n70\n1\n0\nENDSEC\n0\nEOF\n", "t.dxf:5: LWPOLYLINE has no vertices"},
      {"empty", "", "t.dxf:1: the file is empty"},
  };
  for (const Case& c : cases) {
    Drawing drawing;
    // The drawing starts with one placeholder entity and must still hold exactly one after every
    // failure. So a failed parse may neither append partial entities nor clear what was there.
    drawing.entities.resize(1);
    DxfResult result = ParseDxf(c.text, "t.dxf", drawing);
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_EQ(result.error, c.message) << c.what;
    EXPECT_EQ(drawing.entities.size(), 1u) << c.what << ": the drawing is left as it was";
  }
  Drawing drawing;
  // Only a substring of the message is checked, because the rest of the text includes the scratch
  // path.
  EXPECT_NE(ReadDxf(ScratchFile("missing.dxf"), drawing).error.find("cannot read drawing"),
            std::string::npos);
  // The length 23 is passed explicitly because the text holds a NUL byte, where constructing from
  // a bare pointer would stop.
  EXPECT_NE(ParseDxf(std::string("AutoCAD Binary DXF\r\n\x1a\0", 23), "b.dxf", drawing)
                .error.find("binary DXF"),
            std::string::npos);
}

}  // namespace

namespace {

// The header's $LTSCALE and $LWDEFAULT, a layer's linetype and lineweight, and a polyline's
// flag 128, as the reader resolves them into each entity's line style.
TEST(DxfReader, LineStylesComeFromHeaderLayerAndFlags) {
  // DASHDOT's pattern is 3, -1, 0, -1. At $LTSCALE 2 it becomes 6, -2, 0, -2, and layer CUT gives
  // it lineweight 35.
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n2\n9\n$LWDEFAULT\n370\n50\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n"
      "0\nLTYPE\n2\nDASHDOT\n73\n4\n49\n3\n74\n0\n49\n-1\n74\n0\n49\n0\n74\n0\n49\n-1\n74\n0\n"
      "0\nENDTAB\n0\nTABLE\n2\nLAYER\n"
      "0\nLAYER\n2\nCUT\n62\n1\n6\nDASHDOT\n370\n35\n"
      "0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      // 1: by layer; 2: its own lineweight default; 3, 4: polylines with and without flag 128
      "0\nLINE\n8\nCUT\n10\n0\n20\n0\n11\n1\n21\n0\n"
      "0\nLINE\n8\nCUT\n6\nCONTINUOUS\n370\n-3\n10\n0\n20\n0\n11\n1\n21\n0\n"
      "0\nLWPOLYLINE\n8\nCUT\n90\n3\n70\n128\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n"
      "0\nLWPOLYLINE\n8\nCUT\n48\n0.5\n90\n3\n70\n0\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n"
      "0\nENDSEC\n0\nEOF\n";
  Drawing drawing;
  DxfResult result = ParseDxf(text, "styles.dxf", drawing);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(drawing.entities.size(), 4u);
  // Entity 0 sets no linetype or lineweight of its own, so both come from layer CUT.
  const LineStyle& byLayer = drawing.StyleOf(drawing.entities[0]);
  EXPECT_EQ(byLayer.pattern, (std::vector<double>{6, -2, 0, -2}));  // at $LTSCALE 2
  EXPECT_EQ(byLayer.lineweight, 35);
  // Entity 1 names CONTINUOUS, which leaves the pattern empty. Its lineweight -3 resolves to the
  // header's $LWDEFAULT, 50.
  const LineStyle& own = drawing.StyleOf(drawing.entities[1]);
  EXPECT_TRUE(own.pattern.empty());
  EXPECT_EQ(own.lineweight, 50);  // $LWDEFAULT
  // Flag 128 in group 70 lets the pattern run on through the vertices. Without it, as on entity 3,
  // the pattern restarts at each corner.
  const LineStyle& runOn = drawing.StyleOf(drawing.entities[2]);
  EXPECT_FALSE(runOn.restartAtCorners);
  const LineStyle& restarting = drawing.StyleOf(drawing.entities[3]);
  EXPECT_TRUE(restarting.restartAtCorners);
  // Entity 3's own group 48 scale of 0.5 combines with $LTSCALE 2 to give 1. DASHDOT therefore
  // keeps its unscaled lengths.
  EXPECT_EQ(restarting.pattern, (std::vector<double>{3, -1, 0, -1}));  // its own scale 0.5
}

}  // namespace

// Drawings read from DXF: small fixtures of our own, one for each kind of content, read as an
// independent reader (ezdxf) reads them, drawn exactly as their reference pictures, and the
// reader's refusals of what it cannot use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "standin/dxf/dxfreader.h"
#include "support/commandrunner.h"
#include "tests/standin/dxf/drawingpicture.h"

namespace {

using namespace rasqethost;
using rasqet::test::CommandResult;
using rasqet::test::RunCommand;

const char* const kFixtures[] = {"blocks", "text",  "characters", "ellipse",
                                 "spline", "bulge", "hatch"};
// Text has no extents ezdxf and this host agree on: their fonts differ.
const char* const kExtentsFixtures[] = {"blocks",
                                        "ellipse",
                                        "spline",
                                        "bulge",
                                        "hatch",
                                        "shapes/hatch-clockwise-arc",
                                        "shapes/hatch-edges",
                                        "shapes/hatch-elliptical",
                                        "shapes/widths-lwpolyline",
                                        "shapes/widths-polyline",
                                        "shapes/object-systems"};

// A name of the drawings folder, or a path below the data folder.
std::string Fixture(const std::string& name) {
  bool path = name.find('/') != std::string::npos;
  return std::string(STANDIN_TEST_DATA) + (path ? "/" : "/drawings/") + name + ".dxf";
}

Drawing Load(const std::string& name, DxfResult* out = nullptr) {
  Drawing drawing;
  DxfResult result = ReadDxf(Fixture(name), drawing);
  EXPECT_TRUE(result.ok) << result.error;
  if (out != nullptr) *out = result;
  return drawing;
}

TEST(DxfDrawings, EzdxfCountsTheSameEntities) {
  for (const char* name : kFixtures) {
    DxfResult result;
    Load(name, &result);
    std::map<std::string, int> ours = result.drawn;
    for (const auto& [kind, count] : result.skipped) ours[kind] += count;
    const CommandResult counted = RunCommand(
        "/usr/bin/python3 " STANDIN_TEST_SOURCE "/ezdxf_counts.py " + Fixture(name) + " 2>&1");
    ASSERT_EQ(counted.exitCode, 0) << counted.output;
    std::istringstream lines(counted.output);
    std::map<std::string, int> theirs;
    std::string kind;
    int count;
    while (lines >> kind >> count) theirs[kind] = count;
    EXPECT_EQ(ours, theirs) << name;
  }
}

TEST(DxfDrawings, ExtentsAgreeWithEzdxf) {
  for (const char* name : kExtentsFixtures) {
    Bounds ours = standintest::DrawingExtents(Load(name));
    const CommandResult run =
        RunCommand("/usr/bin/python3 " STANDIN_TEST_SOURCE "/ezdxf_counts.py " + Fixture(name) +
                   " --extents 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string& output = run.output;
    std::istringstream in(output.substr(output.find("EXTENTS") + 7));
    double x0, y0, x1, y1;
    ASSERT_TRUE(in >> x0 >> y0 >> x1 >> y1) << output;
    // Flattened curves fall a little inside the true ones.
    double tolerance = 1e-3 * std::max(x1 - x0, y1 - y0);
    EXPECT_NEAR(ours.x0, x0, tolerance) << name;
    EXPECT_NEAR(ours.y0, y0, tolerance) << name;
    EXPECT_NEAR(ours.x1, x1, tolerance) << name;
    EXPECT_NEAR(ours.y1, y1, tolerance) << name;
  }
}

// RASQET_UPDATE_PICTURES=1 writes the pictures as the new references instead.
TEST(DxfDrawings, PicturesMatchTheReferences) {
  bool update = std::getenv("RASQET_UPDATE_PICTURES") != nullptr;
  for (const char* name : kFixtures) {
    std::string picture = ::testing::TempDir() + "dxfdrawing_" + name + ".ppm";
    standintest::WriteDrawingPicture(Load(name), 480, picture);
    std::string reference = std::string(STANDIN_TEST_DATA) + "/drawings/" + name + ".png";
    const CommandResult compared =
        RunCommand(std::string("/usr/bin/python3 " STANDIN_TEST_SOURCE "/compare_picture.py ") +
                   (update ? "--update " : "") + picture + " " + reference + " 2>&1");
    EXPECT_EQ(compared.exitCode, 0) << name << ": " << compared.output;
  }
}

// The block fixture: a branch of two leaves (one mirrored) placed twice, once rotated and
// mirrored, a 3 x 2 grid of leaves and a leaf on a hidden layer.
TEST(DxfDrawings, BlockReferencesTakeLayerAndColour) {
  Drawing drawing = Load("blocks");
  // A leaf is 4 entities, a branch 1 + 2 leaves.
  ASSERT_EQ(drawing.entities.size(), 2 * 9 + 6 * 4 + 4u);
  auto layerOf = [&](const Entity& e) { return drawing.layers[static_cast<size_t>(e.layer)].name; };
  // The first branch is red (colour 1) on layer 0: its line, by block, is red.
  EXPECT_EQ(drawing.entities[0].colour, kRed);
  EXPECT_EQ(layerOf(drawing.entities[0]), "0");
  // A leaf's arc keeps its own layer LEAFS (green by layer); its circle its own blue.
  EXPECT_EQ(layerOf(drawing.entities[3]), "LEAFS");
  EXPECT_EQ(drawing.entities[3].colour, kGreen);
  EXPECT_EQ(drawing.entities[4].colour, kBlue);
  // The second branch stands on layer LEAFS, by layer: its layer-0 line takes LEAFS, green.
  EXPECT_EQ(layerOf(drawing.entities[9]), "LEAFS");
  EXPECT_EQ(drawing.entities[9].colour, kGreen);
  // Rotated 90 degrees and mirrored (y scale -1.5): the branch's line (0,0)-(0,6) runs from
  // (14, 0) to (14 + 9, 0).
  EXPECT_NEAR(drawing.entities[9].points[0].x, 14, 1e-9);
  EXPECT_NEAR(drawing.entities[9].points[1].x, 23, 1e-9);
  EXPECT_NEAR(drawing.entities[9].points[1].y, 0, 1e-9);
  // The last leaf is on a hidden layer, and so are its layer-0 entities.
  const Entity& last = drawing.entities.back();
  EXPECT_TRUE(drawing.layers[static_cast<size_t>(last.layer)].hidden);
}

// The characters fixture: Latin-1 letters (as bytes of the drawing's code page 1252), Greek
// letters (as \\U+ escapes), the %% signs and lines in TEXT and MTEXT, and two characters
// no font has.
TEST(DxfDrawings, CharactersNoFontHasAreCounted) {
  DxfResult result;
  Load("characters", &result);
  EXPECT_EQ(result.unknownCharacters, 2u);

  struct Case {
    const char* what;
    std::string entities;
    size_t unknown;
  };
  const std::string text = "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n";
  const Case cases[] = {
      {"TEXT", text + "a\\U+4E2Db\n", 1},
      {"TEXT, all known", text + "\xC4%%d%%c\\U+03A9\n", 0},
      {"MTEXT", "0\nMTEXT\n10\n0\n20\n0\n40\n1\n1\n\\U+2713\\P\\U+2713\n", 2},
      {"invisible attribute", "0\nATTRIB\n10\n0\n20\n0\n40\n1\n70\n1\n1\n\\U+4E2D\n", 0},
      {"paper space", "0\nTEXT\n67\n1\n10\n0\n20\n0\n40\n1\n1\n\\U+4E2D\n", 0},
  };
  for (const Case& c : cases) {
    Drawing drawing;
    DxfResult read = ParseDxf("0\nSECTION\n2\nENTITIES\n" + c.entities + "0\nENDSEC\n0\nEOF\n",
                              "t.dxf", drawing);
    ASSERT_TRUE(read.ok) << c.what << ": " << read.error;
    EXPECT_EQ(read.unknownCharacters, c.unknown) << c.what;
  }
  // A block's text counts once, however often the block is placed.
  Drawing drawing;
  DxfResult read = ParseDxf(
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n" + text + "\\U+4E2D\n0\nENDBLK\n0\nENDSEC\n" +
          "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n0\nINSERT\n2\nB\n10\n5\n20\n0\n"
          "0\nENDSEC\n0\nEOF\n",
      "b.dxf", drawing);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.unknownCharacters, 1u);
}

// A triangular 3DFACE hides its closing edge by flag 8 (its third edge, flag 4, has no
// length); an attribute belongs to the reference before it: on layer 0 it takes the
// reference's layer, BYBLOCK its colour, and a grid (MINSERT) draws it in every cell, moved
// as the cells are. count 0: as many entities as the lone attribute has, in each cell;
// wider and taller: how much the extents grow beyond that attribute's.
TEST(DxfReader, FacesAndAttributesOfReferences) {
  struct Case {
    const char* what;
    std::string entities;
    size_t count;
    int cells;
    int colour;  // -1: not checked
    double wider, taller;
  };
  const std::string tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nRED\n62\n1\n70\n0\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n"
      "0\nENDBLK\n0\nENDSEC\n";
  const std::string triangle =
      "0\n3DFACE\n10\n0\n20\n0\n11\n4\n21\n0\n12\n0\n22\n3\n13\n0\n23\n3\n";
  auto attribute = [](const char* colour) {
    return std::string("0\nATTRIB\n8\n0\n62\n") + colour +
           "\n10\n0\n20\n0\n40\n1\n2\nTAG\n1\nI\n0\nSEQEND\n";
  };
  const std::string onRed = "0\nINSERT\n8\nRED\n2\nB\n10\n0\n20\n0\n";
  const Case cases[] = {
      {"triangle, closing edge hidden", triangle + "70\n8\n", 2, 1, -1, 0, 0},
      {"triangle, only its edge of no length hidden", triangle + "70\n4\n", 1, 1, -1, 0, 0},
      {"triangle, first and closing edges hidden", triangle + "70\n9\n", 1, 1, -1, 0, 0},
      {"attribute by layer on layer 0 of a reference on RED", onRed + attribute("256"), 0, 1, kRed,
       0, 0},
      {"attribute by block of a blue reference", onRed + "62\n5\n" + attribute("0"), 0, 1, kBlue, 0,
       0},
      {"attribute with its own colour", onRed + attribute("3"), 0, 1, kGreen, 0, 0},
      {"attribute of a 3 x 2 grid", onRed + "70\n3\n71\n2\n44\n10\n45\n5\n" + attribute("256"), 0,
       6, kRed, 20, 5},
      {"attribute of a grid turned a quarter", onRed + "50\n90\n70\n2\n44\n10\n" + attribute("256"),
       0, 2, kRed, 0, 10},
  };
  Drawing lone;
  ASSERT_TRUE(ParseDxf("0\nSECTION\n2\nENTITIES\n" + attribute("256") + "0\nENDSEC\n0\nEOF\n",
                       "a.dxf", lone)
                  .ok);
  ASSERT_GT(lone.entities.size(), 0u);
  Bounds alone = standintest::DrawingExtents(lone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing drawing;
    DxfResult read =
        ParseDxf(tables + "0\nSECTION\n2\nENTITIES\n" + c.entities + "0\nENDSEC\n0\nEOF\n", "f.dxf",
                 drawing);
    ASSERT_TRUE(read.ok) << read.error;
    size_t count = c.count != 0 ? c.count : lone.entities.size() * static_cast<size_t>(c.cells);
    ASSERT_EQ(drawing.entities.size(), count);
    for (const Entity& e : drawing.entities) {
      if (c.colour >= 0) {
        EXPECT_EQ(e.colour, c.colour);
      }
      if (c.count == 0) {
        EXPECT_EQ(drawing.layers[static_cast<size_t>(e.layer)].name, "RED");
      }
    }
    if (c.count != 0) continue;
    Bounds b = standintest::DrawingExtents(drawing);
    EXPECT_NEAR(b.x1 - b.x0, alone.x1 - alone.x0 + c.wider, 1e-9);
    EXPECT_NEAR(b.y1 - b.y0, alone.y1 - alone.y0 + c.taller, 1e-9);
    EXPECT_NEAR(b.x0, alone.x0, 1e-9);
    EXPECT_NEAR(b.y0, alone.y0, 1e-9);
  }
  // The closing edge the file hides is the one left out: the two drawn are the first two.
  Drawing drawing;
  ASSERT_TRUE(
      ParseDxf(tables + "0\nSECTION\n2\nENTITIES\n" + triangle + "70\n8\n" + "0\nENDSEC\n0\nEOF\n",
               "t.dxf", drawing)
          .ok);
  ASSERT_EQ(drawing.entities.size(), 2u);
  EXPECT_EQ(drawing.entities[1].points[1].y, 3);
  EXPECT_EQ(drawing.entities[1].points[1].x, 0);
  EXPECT_EQ(drawing.entities[0].points[0].x, 0);
  EXPECT_EQ(drawing.entities[0].points[1].x, 4);
}

// A true colour (group 420, 0xRRGGBB) on an entity or its layer stands beside the nearest
// palette entry (never the background's, 15), as a COLORREF; block content by block takes
// the reference's, by layer its layer's; an index alone gives none.
TEST(DxfReader, TrueColoursOfEntitiesAndLayers) {
  struct Case {
    const char* what;
    std::string entities;
    uint32_t trueColour;
    int colour;  // -1: not checked
  };
  const std::string tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nW\n62\n7\n420\n16777215\n70\n"
      "0\n0\nLAYER\n2\nPLAIN\n62\n1\n70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nPOINT\n8\n0\n62\n0\n10\n0\n20\n0\n0\nENDBLK\n"
      "0\nENDSEC\n";
  const std::string point = "0\nPOINT\n10\n1\n20\n2\n";
  const Case cases[] = {
      {"crimson on the entity", point + "8\n0\n62\n1\n420\n14423100\n", kTrueColour | 0x3C14DC, -1},
      {"pure red on the entity", point + "8\n0\n420\n16711680\n", kTrueColour | 0x0000FF, kRed},
      {"by layer, the layer's true white", point + "8\nW\n", kTrueColour | 0xFFFFFF, -1},
      {"its own index on that layer", point + "8\nW\n62\n5\n", 0, kBlue},
      {"by layer, a layer of an index", point + "8\nPLAIN\n", 0, kRed},
      {"by block, a crimson reference",
       "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n62\n1\n420\n14423100\n", kTrueColour | 0x3C14DC, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing drawing;
    DxfResult read =
        ParseDxf(tables + "0\nSECTION\n2\nENTITIES\n" + c.entities + "0\nENDSEC\n0\nEOF\n", "c.dxf",
                 drawing);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(drawing.entities.size(), 1u);
    EXPECT_EQ(drawing.entities[0].trueColour, c.trueColour);
    EXPECT_NE(drawing.entities[0].colour, kWhite);
    if (c.colour >= 0) {
      EXPECT_EQ(drawing.entities[0].colour, c.colour);
    }
  }
}

// An ELLIPSE from parameter 0 to a whole turn, the end written as programs round 2 pi: a
// whole ellipse (4 x 2), however the last digit falls.
TEST(DxfReader, EllipseEndingAtAWholeTurnIsWhole) {
  for (const char* end : {"6.283185307179586", "6.28318530717959", "6.28318530718", "6.2831853"}) {
    std::string text = std::string(
                           "0\nSECTION\n2\nENTITIES\n0\nELLIPSE\n10\n0\n20\n0\n11\n2\n21\n0\n"
                           "40\n0.5\n41\n0\n42\n") +
                       end + "\n0\nENDSEC\n0\nEOF\n";
    Drawing drawing;
    DxfResult result = ParseDxf(text, "e.dxf", drawing);
    ASSERT_TRUE(result.ok) << result.error;
    Bounds b = standintest::DrawingExtents(drawing);
    EXPECT_NEAR(b.x1 - b.x0, 4, 1e-3) << end;
    EXPECT_NEAR(b.y1 - b.y0, 2, 1e-3) << end;
  }
}

TEST(DxfReader, AcceptsCommentsAndUnknownSectionsAnywhere) {
  std::string text =
      "999\nmade by hand\n0\nSECTION\n2\nTHUMBNAILIMAGE\n90\n3\n310\nABCDEF\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n999\nin an entity\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nCIRCLE\n10\n3\n20\n4\n40\n0\n0\nWIPEOUT\n10\n0\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDIC"
      "TIONARY\n0\nENDSEC\n0\nEOF\n";
  Drawing drawing;
  DxfResult result = ParseDxf(text, "c.dxf", drawing);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(drawing.entities.size(), 2u);
  EXPECT_EQ(drawing.entities[1].type, kPoint) << "a circle without radius is a point";
  EXPECT_EQ(result.skipped, (std::map<std::string, int>{{"WIPEOUT", 1}}));
}

TEST(DxfReader, NamesIgnoreCaseAndAByteOrderMarkIsSkipped) {
  std::string text =
      "\xEF\xBB\xBF"
      "0\nSECTION\n2\nTABLES\n0\nLAYER\n2\nWalls\n62\n-1\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDoor\n0\nPOINT\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nWALLS\n2\nDOOR\n10\n1\n20\n2\n0\nENDSEC\n0\nEOF\n";
  Drawing drawing;
  DxfResult result = ParseDxf(text, "n.dxf", drawing);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(drawing.entities.size(), 1u);
  EXPECT_EQ(drawing.layers[static_cast<size_t>(drawing.entities[0].layer)].name, "Walls");
  EXPECT_TRUE(drawing.layers[static_cast<size_t>(drawing.entities[0].layer)].hidden);
  EXPECT_EQ(drawing.entities[0].points[0].x, 1);
}

TEST(DxfReader, RefusesWhatItCannotDraw) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  auto blocks = [](const std::string& inside) {
    return "0\nSECTION\n2\nBLOCKS\n" + inside + "0\nENDSEC\n";
  };
  auto entities = [](const std::string& inside) {
    return "0\nSECTION\n2\nENTITIES\n" + inside + "0\nENDSEC\n0\nEOF\n";
  };
  const std::string insertA = "0\nINSERT\n2\nA\n10\n0\n20\n0\n";
  const Case cases[] = {
      {"cycle",
       blocks("0\nBLOCK\n2\nA\n0\nINSERT\n2\nB\n10\n0\n20\n0\n0\nENDBLK\n"
              "0\nBLOCK\n2\nB\n0\nINSERT\n2\nA\n10\n0\n20\n0\n0\nENDBLK\n") +
           entities(insertA),
       "t.dxf:23: block 'A' refers to itself"},
      {"undefined block", entities(insertA), "t.dxf:5: reference to undefined block 'A'"},
      {"grid too large",
       blocks("0\nBLOCK\n2\nA\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n") +
           entities("0\nINSERT\n2\nA\n10\n0\n20\n0\n70\n30000\n71\n30000\n"),
       "t.dxf:27: the drawing would take more than 4096 MB with its block references expanded"},
      {"colour of a layer", "0\nSECTION\n2\nTABLES\n0\nLAYER\n2\nL\n62\n-2147483648\n0\nENDSEC\n",
       "t.dxf:10: '-2147483648' does not fit (group 62): -32768 to 32767"},
      {"spline knots",
       entities("0\nSPLINE\n71\n2\n40\n0\n40\n1\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n0\n"),
       "t.dxf:5: SPLINE has 2 knots where 6 belong"},
      {"hatch cut short", entities("0\nHATCH\n70\n1\n91\n1\n92\n2\n72\n0\n73\n1\n93\n3\n10\n0\n"),
       "t.dxf:18: HATCH count 3 out of range"},
      {"huge value", entities("0\nPOINT\n10\n1e999\n20\n0\n"),
       "t.dxf:8: '1e999' is out of range (group 10)"},
  };
  for (const Case& c : cases) {
    Drawing drawing;
    DxfResult result = ParseDxf(c.text, "t.dxf", drawing);
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_EQ(result.error, c.message) << c.what;
  }
}

}  // namespace

namespace {

// The fixture's 100 x 100 window on as many pixels, each entity with its line style.
std::vector<std::string> LinetypePicture(const Drawing& drawing, bool lineweights) {
  standintest::Surface surface(100, 100);
  ViewMapping view;
  EXPECT_TRUE(view.Set(0, 0, 100, 100, 0, 0, 100, 100));
  for (const Entity& entity : drawing.entities) {
    RenderEntity(surface.dc(), entity, view, RGB(0, 0, 0), drawing.StyleOf(entity), lineweights);
  }
  return surface.Picture();
}

int InkRuns(const std::string& row) {
  int runs = 0;
  for (size_t x = 0; x < row.size(); ++x) {
    if (row[x] == '#' && (x == 0 || row[x - 1] != '#')) ++runs;
  }
  return runs;
}

// A line's linetype is its own, its layer's or its block reference's, scaled by $LTSCALE and
// by its own scale (make_linetype_fixture.py says which line is which).
TEST(DxfLinetypes, LinesTakeTheirLinetypeAndScale) {
  const Drawing drawing = Load("linetypes");
  const auto picture = LinetypePicture(drawing, true);
  const struct {
    int y;
    int runs;
    const char* what;
  } kRows[] = {
      {10, 7, "own linetype, scale 2 at $LTSCALE 0.5"},
      {20, 14, "own linetype at $LTSCALE 0.5"},
      {30, 14, "by layer"},
      {40, 14, "by block"},
      {50, 1, "continuous"},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(InkRuns(picture[static_cast<size_t>(100 - row.y)]), row.runs) << row.what;
  }
}

// The common linetypes come out as such: each line shows its pattern's dashes and dots five
// times (make_linetype_fixture.py).
TEST(DxfLinetypes, CommonLinetypesShowTheirMarks) {
  const Drawing drawing = Load("standard_linetypes");
  standintest::Surface surface(500, 350);
  ViewMapping view;
  ASSERT_TRUE(view.Set(0, 0, 100, 70, 0, 0, 500, 350));
  for (const Entity& entity : drawing.entities) {
    RenderEntity(surface.dc(), entity, view, RGB(0, 0, 0), drawing.StyleOf(entity));
  }
  const auto picture = surface.Picture();
  const struct {
    const char* name;
    int marks;  // dashes and dots in one pattern
  } kLinetypes[] = {{"DASHED", 1},  {"HIDDEN", 1}, {"CENTER", 2},
                    {"PHANTOM", 3}, {"DOT", 1},    {"DASHDOT", 2}};
  for (size_t i = 0; i < std::size(kLinetypes); ++i) {
    const size_t row = (70 - 10 * (i + 1)) * 5;
    EXPECT_EQ(InkRuns(picture[row]), 5 * kLinetypes[i].marks) << kLinetypes[i].name;
  }
}

// A lineweight of the entity's own, of its layer or the drawing's default (0.25 mm when the
// header has no $LWDEFAULT); drawn wider than one pixel, and one pixel wide for all without
// lineweights.
TEST(DxfLinetypes, LinesTakeTheirLineweight) {
  const Drawing drawing = Load("linetypes");
  const std::map<double, int> kWeights = {{50, 25}, {70, 50}, {85, 211}};
  for (const Entity& entity : drawing.entities) {
    auto found = kWeights.find(entity.points[0].y);
    if (found == kWeights.end()) continue;
    EXPECT_EQ(drawing.StyleOf(entity).lineweight, found->second) << "line at " << found->first;
  }
  std::map<bool, std::vector<int>> heights;
  for (bool lineweights : {true, false}) {
    const auto picture = LinetypePicture(drawing, lineweights);
    for (auto [from, to] : {std::pair{22, 40}, std::pair{5, 22}}) {
      int ink = 0;  // in column 50 between the two rows
      for (int y = from; y < to; ++y) ink += picture[static_cast<size_t>(y)][50] == '#';
      heights[lineweights].push_back(ink);
    }
  }
  EXPECT_EQ(heights[false], (std::vector<int>{1, 1}));
  EXPECT_GE(heights[true][0], 2) << "0.50 mm";
  EXPECT_GE(heights[true][1], 8) << "2.11 mm";
}

}  // namespace

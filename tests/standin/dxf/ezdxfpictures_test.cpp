// DXF drawings drawn by the stand-in host beside the same drawings drawn by an independent
// renderer, ezdxf's drawing add-on: hatch boundaries of clockwise and elliptical edges,
// polylines with widths and planar entities in tilted object coordinate systems, with the
// cases ezdxf cannot judge checked against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "standin/dxf/dxfreader.h"
#include "support/commandrunner.h"
#include "support/testfiles.h"
#include "tests/standin/dxf/drawingpicture.h"

namespace {

using namespace rasqethost;
using rasqet::test::CommandResult;
using rasqet::test::RunCommand;
using rasqet::test::ScratchFile;
using rasqet::test::ShellQuote;

const std::string kPython = "/usr/bin/python3 ";
const std::string kScripts = STANDIN_TEST_SOURCE "/";

std::string Fixture(const std::string& name) {
  return std::string(STANDIN_TEST_DATA) + "/" + name + ".dxf";
}

Drawing LoadFile(const std::string& path) {
  Drawing drawing;
  DxfResult result = ReadDxf(path, drawing);
  EXPECT_TRUE(result.ok) << result.error;
  return drawing;
}

Drawing LoadText(const std::string& text) {
  Drawing drawing;
  DxfResult result = ParseDxf(text, "t.dxf", drawing);
  EXPECT_TRUE(result.ok) << result.error;
  return drawing;
}

std::string EntitiesFile(const std::string& entities) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
         entities + "0\nENDSEC\n0\nEOF\n";
}

bool EzdxfExtents(const std::string& path, Bounds& bounds) {
  CommandResult run =
      RunCommand(kPython + kScripts + "ezdxf_counts.py " + ShellQuote(path) + " --extents 2>&1");
  size_t at = run.output.find("EXTENTS");
  if (run.exitCode != 0 || at == std::string::npos) {
    ADD_FAILURE() << run.output;
    return false;
  }
  std::istringstream in(run.output.substr(at + 7));
  Point low, high;
  if (!(in >> low.x >> low.y >> high.x >> high.y)) return false;
  bounds.Add(low);
  bounds.Add(high);
  return true;
}

// The world window both pictures show: both readers' extents with a margin, stretched so
// that it has the picture's aspect ratio.
struct Window {
  double x0, y0, x1, y1;
  int width, height;
};

Window WindowAround(Bounds b, int width) {
  double size = std::max(b.x1 - b.x0, b.y1 - b.y0), margin = 0.05 * size;
  Window w{b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin, width, 0};
  w.height = static_cast<int>(std::lround(width * (w.y1 - w.y0) / (w.x1 - w.x0)));
  double middle = (w.y0 + w.y1) / 2, half = w.height * (w.x1 - w.x0) / width / 2;
  w.y0 = middle - half;
  w.y1 = middle + half;
  return w;
}

std::string WindowArguments(const Window& w) {
  std::ostringstream out;
  out.precision(17);
  out << w.x0 << " " << w.y0 << " " << w.x1 << " " << w.y1;
  return out.str();
}

// Each fixture's picture agrees with ezdxf's (ezdxf_compare.py says how). Left out: text, as
// the two draw it in different fonts, and splines, as this host draws a spline given by fit
// points alone through them in a curve of its own (Catmull-Rom), not as ezdxf does.
// RASQET_PICTURE_PAIRS=FOLDER keeps the pictures side by side there.
TEST(EzdxfPictures, DrawingsAgreeWithEzdxf) {
  struct Case {
    const char* fixture;
    const char* what;
  };
  const Case cases[] = {
      {"shapes/hatch-clockwise-arc", "a hatch boundary that starts with a clockwise arc"},
      {"shapes/hatch-edges", "clockwise arcs and elliptical arcs either way round, with holes"},
      {"shapes/hatch-elliptical", "elliptical edges whose angles are not their parameters"},
      {"shapes/widths-lwpolyline", "LWPOLYLINE widths: constant, per vertex, tapered, bulged"},
      {"shapes/widths-polyline", "POLYLINE widths: the header's and the vertices' own"},
      {"shapes/object-systems", "planar entities in tilted object coordinate systems"},
      {"drawings/blocks", "block references"},
      {"drawings/ellipse", "ellipses"},
      {"drawings/bulge", "bulges"},
      {"drawings/hatch", "hatches"},
  };
  const char* pairs = std::getenv("RASQET_PICTURE_PAIRS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string path = Fixture(c.fixture);
    Drawing drawing = LoadFile(path);
    Bounds both = standintest::DrawingExtents(drawing);
    ASSERT_TRUE(EzdxfExtents(path, both));
    Window w = WindowAround(both, 480);
    std::string name = std::string(c.fixture).substr(std::string(c.fixture).find('/') + 1);
    std::string ours = ScratchFile("ezdxf_" + name + ".ppm");
    standintest::WriteWindowPicture(drawing, w.x0, w.y0, w.x1, w.y1, w.width, w.height, ours);
    std::string command = kPython + kScripts + "ezdxf_compare.py " + ShellQuote(path) + " " +
                          ShellQuote(ours) + " " + WindowArguments(w);
    if (pairs != nullptr)
      command += " --pair " + ShellQuote(std::string(pairs) + "/" + name + ".png");
    CommandResult compared = RunCommand(command + " 2>&1");
    EXPECT_EQ(compared.exitCode, 0) << c.what << "\n" << compared.output;
    std::printf("%s: %s", c.fixture, compared.output.c_str());
  }
}

// A boundary's edges may come in any order: the file that lists the rounded rectangle's
// edges shuffled draws exactly what the one that chains them draws.
TEST(EzdxfPictures, HatchEdgesInAnyOrderDrawTheSame) {
  Drawing chained = LoadFile(Fixture("shapes/hatch-edges"));
  Drawing shuffled = LoadFile(Fixture("shapes/hatch-edges-shuffled"));
  Window w = WindowAround(standintest::DrawingExtents(chained), 480);
  std::string a = ScratchFile("chained.ppm"), b = ScratchFile("shuffled.ppm");
  standintest::WriteWindowPicture(chained, w.x0, w.y0, w.x1, w.y1, w.width, w.height, a);
  standintest::WriteWindowPicture(shuffled, w.x0, w.y0, w.x1, w.y1, w.width, w.height, b);
  EXPECT_TRUE(rasqet::test::ReadFileBytes(a) == rasqet::test::ReadFileBytes(b));
}

// Extents of wide polylines, worked out by hand: flat ends, joins cut along the bisector of
// the two segments (a mitre where the widths agree, a step where they do not, as CAD
// programs draw an arrowhead after its shaft), widths scaled with their block. ezdxf 0.18.1
// joins two segments of different widths where their edges cross instead, which loses an
// arrowhead drawn after its shaft, so these are not left to it.
TEST(EzdxfPictures, WidePolylineExtents) {
  struct Case {
    const char* what;
    std::string entities;
    Bounds expected;
  };
  auto bounds = [](double x0, double y0, double x1, double y1) {
    Bounds b;
    b.Add(Point{x0, y0});
    b.Add(Point{x1, y1});
    return b;
  };
  const std::string lw = "0\nLWPOLYLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n";
  const std::string poly = "0\nPOLYLINE\n100\nAcDbEntity\n8\n0\n100\nAcDb2dPolyline\n66\n1\n";
  auto vertex = [](const std::string& groups) {
    return "0\nVERTEX\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n" + groups +
           "70\n0\n";
  };
  const std::string seqend = "0\nSEQEND\n";
  const Case cases[] = {
      {"flat ends", lw + "90\n2\n70\n0\n43\n1\n10\n0\n20\n0\n10\n4\n20\n0\n",
       bounds(0, -0.5, 4, 0.5)},
      {"a mitred corner", lw + "90\n3\n70\n0\n43\n1\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n4\n",
       bounds(0, -0.5, 4.5, 4)},
      {"closed, mitred all round",
       lw + "90\n4\n70\n1\n43\n1\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n4\n10\n0\n20\n4\n",
       bounds(-0.5, -0.5, 4.5, 4.5)},
      {"an arrowhead after its shaft",
       lw + "90\n3\n70\n0\n10\n0\n20\n0\n40\n0.5\n41\n0.5\n10\n5\n20\n0\n40\n2\n41\n0\n"
            "10\n7\n20\n0\n",
       bounds(0, -1, 7, 1)},
      {"a corner where the width changes: each segment ends on the bisector",
       lw + "90\n3\n70\n0\n10\n0\n20\n0\n40\n0.8\n41\n0.8\n10\n4\n20\n0\n40\n0.2\n"
            "41\n0.2\n10\n4\n20\n4\n",
       bounds(0, -0.4, 4.4, 4)},
      {"POLYLINE: the header's widths, then a vertex's own",
       poly + "10\n0\n20\n0\n30\n0\n70\n0\n40\n1\n41\n1\n" + vertex("10\n0\n20\n0\n") +
           vertex("10\n6\n20\n0\n40\n3\n41\n3\n") + vertex("10\n10\n20\n0\n") + seqend,
       bounds(0, -1.5, 10, 1.5)},
  };
  for (const Case& c : cases) {
    Bounds b = standintest::DrawingExtents(LoadText(EntitiesFile(c.entities)));
    EXPECT_NEAR(b.x0, c.expected.x0, 1e-9) << c.what;
    EXPECT_NEAR(b.y0, c.expected.y0, 1e-9) << c.what;
    EXPECT_NEAR(b.x1, c.expected.x1, 1e-9) << c.what;
    EXPECT_NEAR(b.y1, c.expected.y1, 1e-9) << c.what;
  }
  // In a block placed at twice its size the widths double too.
  std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nARROW\n10\n0\n20\n0\n" +
                       cases[3].entities + "0\nENDBLK\n0\nENDSEC\n";
  std::string text = blocks +
                     "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nARROW\n10\n1\n20\n1\n"
                     "41\n2\n42\n2\n0\nENDSEC\n0\nEOF\n";
  Bounds b = standintest::DrawingExtents(LoadText(text));
  EXPECT_NEAR(b.x0, 1, 1e-9);
  EXPECT_NEAR(b.y0, -1, 1e-9);
  EXPECT_NEAR(b.x1, 15, 1e-9);
  EXPECT_NEAR(b.y1, 3, 1e-9);
}

// TEXT stands in its object coordinate system, MTEXT at a world point in the plane its
// extrusion gives (its direction a world vector, else its rotation in that plane): each
// tilted text's strokes are those of the same text at home (TEXT without its extrusion,
// MTEXT at the origin, unturned) placed by the axes ezdxf works out for it. Text is compared
// with itself, so the fonts do not matter. (An MTEXT with neither direction nor rotation
// ezdxf lays along the world's x axis, out of its plane; here the rotation is then 0.)
TEST(EzdxfPictures, TextStandsInItsPlane) {
  struct Case {
    const char* what;
    std::string tilted, home;
  };
  const std::string text = "0\nTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n40\n1\n1\nAB\n";
  const std::string mtext =
      "0\nMTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n40\n1\n71\n7\n1\nAB\\PC\n";
  const Case cases[] = {
      {"TEXT tilted about y, turned 30 degrees",
       text + "10\n1\n20\n2\n30\n3\n50\n30\n210\n0.6\n220\n0\n230\n0.8\n",
       text + "10\n1\n20\n2\n30\n3\n50\n30\n"},
      {"TEXT seen from below", text + "10\n1\n20\n2\n30\n0\n210\n0\n220\n0\n230\n-1\n",
       text + "10\n1\n20\n2\n"},
      {"TEXT on a slant", text + "10\n-2\n20\n1\n30\n4\n210\n1\n220\n1\n230\n1\n",
       text + "10\n-2\n20\n1\n"},
      {"MTEXT tilted about x, with a direction",
       mtext + "10\n5\n20\n6\n30\n7\n11\n1\n21\n0\n31\n0\n210\n0\n220\n-0.6\n230\n0.8\n",
       mtext + "10\n0\n20\n0\n"},
      {"MTEXT on a slant, turned 20 degrees in its plane",
       mtext + "10\n5\n20\n6\n30\n7\n50\n20\n210\n1\n220\n1\n230\n1\n", mtext + "10\n0\n20\n0\n"},
      {"MTEXT seen from below", mtext + "10\n5\n20\n6\n30\n0\n50\n0\n210\n0\n220\n0\n230\n-1\n",
       mtext + "10\n0\n20\n0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = ScratchFile("text.dxf");
    rasqet::test::WriteTextFile(path, EntitiesFile(c.tilted));
    CommandResult run = RunCommand(kPython + kScripts + "ezdxf_counts.py " + ShellQuote(path) +
                                   " --placement 2>&1");
    size_t at = run.output.find("PLACEMENT");
    ASSERT_TRUE(run.exitCode == 0 && at != std::string::npos) << run.output;
    std::istringstream in(run.output.substr(at + 9));
    Point origin, ux, uy;
    ASSERT_TRUE(in >> origin.x >> origin.y >> ux.x >> ux.y >> uy.x >> uy.y) << run.output;
    Drawing tilted = LoadFile(path), home = LoadText(EntitiesFile(c.home));
    ASSERT_EQ(tilted.entities.size(), home.entities.size());
    ASSERT_GT(home.entities.size(), 0u);
    double worst = 0;
    std::string where;
    for (size_t i = 0; i < home.entities.size(); ++i) {
      const PointList& expected = home.entities[i].points;
      const PointList& actual = tilted.entities[i].points;
      ASSERT_EQ(actual.size(), expected.size());
      for (size_t k = 0; k < expected.size(); ++k) {
        Point p = expected[k];
        Point placed = {origin.x + ux.x * p.x + uy.x * p.y, origin.y + ux.y * p.x + uy.y * p.y};
        double off = std::hypot(actual[k].x - placed.x, actual[k].y - placed.y);
        if (off > worst) {
          worst = off;
          where = "stroke " + std::to_string(i) + " point " + std::to_string(k) + " at (" +
                  std::to_string(actual[k].x) + ", " + std::to_string(actual[k].y) +
                  "), placed by ezdxf at (" + std::to_string(placed.x) + ", " +
                  std::to_string(placed.y) + ")";
        }
      }
    }
    EXPECT_LT(worst, 1e-9) << where;
  }
}

// An MTEXT written with an embedded object (columns, R2013 and later) stands as ezdxf places
// it: the object's groups (its 11 the insertion point again, its own 41 and 44) neither turn
// the text nor wrap or space its lines. Each text's strokes are those of the same text at the
// origin, unturned and without the object, placed by ezdxf's axes.
TEST(EzdxfPictures, MtextEmbeddedObjectKeepsItsPlacement) {
  std::string path = Fixture("shapes/mtext-embedded-object");
  CommandResult run =
      RunCommand(kPython + kScripts + "ezdxf_counts.py " + ShellQuote(path) + " --placement 2>&1");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string mtext =
      "0\nMTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n0\n20\n0\n40\n1\n71\n7\n1\n";
  const std::string contents[] = {"AB CD\\PEF", "GH"};
  Drawing read = LoadFile(path);
  std::istringstream in(run.output);
  size_t next = 0;
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    std::string word;
    while (in >> word && word != "PLACEMENT") {
    }
    Point origin, ux, uy;
    ASSERT_TRUE(in >> origin.x >> origin.y >> ux.x >> ux.y >> uy.x >> uy.y) << run.output;
    Drawing home = LoadText(EntitiesFile(mtext + content + "\n"));
    ASSERT_GT(home.entities.size(), 0u);
    ASSERT_LE(next + home.entities.size(), read.entities.size());
    double worst = 0;
    for (size_t i = 0; i < home.entities.size(); ++i) {
      const PointList& expected = home.entities[i].points;
      const PointList& actual = read.entities[next + i].points;
      ASSERT_EQ(actual.size(), expected.size()) << "stroke " << i;
      for (size_t k = 0; k < expected.size(); ++k) {
        Point p = expected[k];
        Point placed = {origin.x + ux.x * p.x + uy.x * p.y, origin.y + ux.y * p.x + uy.y * p.y};
        worst = std::max(worst, std::hypot(actual[k].x - placed.x, actual[k].y - placed.y));
      }
    }
    EXPECT_LT(worst, 1e-9);
    next += home.entities.size();
  }
  EXPECT_EQ(next, read.entities.size());
}

}  // namespace

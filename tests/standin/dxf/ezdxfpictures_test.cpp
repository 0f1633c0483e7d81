// DXF drawings drawn by the stand-in host beside the same drawings drawn by an independent
// renderer, ezdxf's drawing add-on: hatch boundaries of clockwise and elliptical edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawingpicture.h"
#include "standin/dxf/dxfreader.h"
#include "support/commandrunner.h"
#include "support/testfiles.h"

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

}  // namespace

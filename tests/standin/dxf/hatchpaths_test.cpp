// HATCH edge paths joined into rings: against a plain search of every unused edge for the
// nearest end, on small paths full of shared, near and equally distant ends, and on 300,000
// edges in shuffled order and direction, meeting or a little apart, which searching every
// unused edge for each join would take half an hour or more to join.
#include "standin/dxf/hatchpaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace rasqethost;

struct Line {
  Point a, b;
};

using Ring = std::vector<Point>;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// A pattern HATCH of one edge path of these lines.
DxfRecord LinePath(const std::vector<Line>& lines) {
  DxfRecord record;
  record.kind = "HATCH";
  record.line = 1;
  auto add = [&](int code, const std::string& value) {
    record.groups.push_back({code, value, static_cast<long>(2 + 2 * record.groups.size())});
  };
  add(70, "0");
  add(91, "1");
  add(92, "0");
  add(93, std::to_string(lines.size()));
  for (const Line& l : lines) {
    add(72, "1");
    add(10, Number(l.a.x));
    add(20, Number(l.a.y));
    add(11, Number(l.b.x));
    add(21, Number(l.b.y));
  }
  add(97, "0");
  return record;
}

std::vector<Ring> Read(const std::vector<Line>& lines) {
  DxfErrors errors("t.dxf");
  HatchRings hatch;
  EXPECT_TRUE(ReadHatchRings(LinePath(lines), errors, hatch)) << errors.Message();
  std::vector<Ring> rings;
  for (const PointList& ring : hatch.rings) rings.emplace_back(ring.begin(), ring.end());
  return rings;
}

bool Same(Point p, Point q) {
  return p.x == q.x && p.y == q.y;
}

// The rule of the join stated as plainly as it goes: a ring starts with the first unused edge
// of the file; while it is open, the next unused edge of the file is placed if one of its
// ends meets an end of the ring, else the unused edge with the nearest end, if that is nearer
// than the ring's two ends are to each other. Of equal distances the earlier edge wins, and
// of one edge's ends: its start at the ring's end, its end there, its end at the ring's
// start, its start there. Ends meet within a billionth of the largest coordinate of an end.
std::vector<Ring> PlainJoin(const std::vector<Line>& lines) {
  double reach = 0;
  for (const Line& l : lines) {
    reach =
        std::max({reach, std::fabs(l.a.x), std::fabs(l.a.y), std::fabs(l.b.x), std::fabs(l.b.y)});
  }
  const double touching = 1e-9 * reach;
  auto gap = [](Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); };
  std::vector<bool> used(lines.size(), false);
  std::vector<Ring> rings;
  for (size_t first = 0; first < lines.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    std::deque<Point> chain = {lines[first].a, lines[first].b};
    while (gap(chain.front(), chain.back()) > touching) {
      size_t best = lines.size();
      int bestWay = 0;
      double bestGap = std::numeric_limits<double>::infinity();
      auto search = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
          if (used[k]) continue;
          const Line& l = lines[k];
          const double gaps[4] = {gap(chain.back(), l.a), gap(chain.back(), l.b),
                                  gap(chain.front(), l.b), gap(chain.front(), l.a)};
          for (int way = 0; way < 4; ++way) {
            if (gaps[way] < bestGap) bestGap = gaps[way], best = k, bestWay = way;
          }
        }
      };
      size_t next = first + 1;
      while (next < lines.size() && used[next]) ++next;
      search(next, std::min(next + 1, lines.size()));
      if (bestGap > touching) search(next, lines.size());
      if (best == lines.size() || gap(chain.front(), chain.back()) <= bestGap) break;
      used[best] = true;
      const Line& l = lines[best];
      if (bestWay == 0) chain.insert(chain.end(), {l.a, l.b});
      if (bestWay == 1) chain.insert(chain.end(), {l.b, l.a});
      if (bestWay == 2) chain.insert(chain.begin(), {l.a, l.b});
      if (bestWay == 3) chain.insert(chain.begin(), {l.b, l.a});
    }
    Ring ring;
    for (Point p : chain) {
      if (ring.empty() || !Same(p, ring.back())) ring.push_back(p);
    }
    while (ring.size() > 1 && Same(ring.back(), ring.front())) ring.pop_back();
    if (ring.size() >= 3) rings.push_back(ring);
  }
  return rings;
}

std::string Describe(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& l : lines) {
    text += "(" + Number(l.a.x) + " " + Number(l.a.y) + ")-(" + Number(l.b.x) + " " +
            Number(l.b.y) + ") ";
  }
  return text;
}

TEST(HatchPaths, JoinAsThePlainSearchDoes) {
  // Ends on a small grid, so that many coincide and many are equally far apart; some moved
  // by less than the distance at which ends meet, some by a little more; and mostly short
  // edges strewn over a wide grid, whose nearest ends are many of their lengths apart.
  struct Family {
    const char* what;
    int grid;      // coordinates 0 to grid - 1
    double nudge;  // how far an end may be moved off the grid
    int mostEdges;
    int span = 0;  // > 0: most edges' ends at most this far from their starts each way
  };
  const Family families[] = {
      {"shared ends", 3, 0, 12},
      {"shared and equally distant ends", 5, 0, 24},
      {"ends well within the tolerance", 4, 1e-10, 20},
      {"ends about the tolerance apart", 4, 1e-9, 20},
      {"ends just too far apart to meet", 4, 1e-8, 20},
      {"far-flung ends", 100, 0, 24},
      {"short and long edges far apart", 1000, 0, 24, 2},
  };
  std::mt19937 random(20261213);
  for (const Family& family : families) {
    for (int round = 0; round < 400; ++round) {
      std::uniform_int_distribution<int> count(1, family.mostEdges), at(0, family.grid - 1),
          coin(0, 3), offset(-family.span, family.span);
      auto end = [&] {
        Point p{static_cast<double>(at(random)), static_cast<double>(at(random))};
        if (family.nudge != 0 && coin(random) == 0) p.x += family.nudge * (coin(random) - 1.5);
        return p;
      };
      std::vector<Line> lines(static_cast<size_t>(count(random)));
      for (Line& l : lines) {
        l.a = end();
        const bool longEdge = family.span == 0 || coin(random) == 0;
        l.b = longEdge ? end() : Point{l.a.x + offset(random), l.a.y + offset(random)};
      }
      // Closed polygons among them now and then, shuffled.
      if (coin(random) == 0 && lines.size() >= 3) {
        for (size_t k = 0; k < lines.size(); ++k) lines[k].b = lines[(k + 1) % lines.size()].a;
        std::shuffle(lines.begin(), lines.end(), random);
      }
      std::vector<Ring> expected = PlainJoin(lines), read = Read(lines);
      ASSERT_EQ(read.size(), expected.size()) << family.what << ": " << Describe(lines);
      for (size_t r = 0; r < read.size(); ++r) {
        ASSERT_EQ(read[r].size(), expected[r].size()) << family.what << ": " << Describe(lines);
        for (size_t i = 0; i < read[r].size(); ++i) {
          ASSERT_TRUE(Same(read[r][i], expected[r][i]))
              << family.what << ": ring " << r << " point " << i << ": " << Describe(lines);
        }
      }
    }
  }
}

// The corners of a strip one unit high and `steps` units long, at height y, split into unit
// steps along both long sides: a ring of 2 * steps + 2 corners.
std::vector<Point> Strip(int steps, double y) {
  std::vector<Point> corners;
  for (int i = 0; i <= steps; ++i) corners.push_back({static_cast<double>(i), y});
  for (int i = steps; i >= 0; --i) corners.push_back({static_cast<double>(i), y + 1});
  return corners;
}

TEST(HatchPaths, JoinLargeShuffledBoundaries) {
  // An outline and a hole of 225,000 and 75,000 edges, mixed, in random order and half of
  // them turned round; their ends at the corners, or a little apart (more than the distance
  // at which ends meet, a billionth of 112,500), each edge's start to the right of its
  // corner and its end above.
  const std::vector<Point> outline = Strip(112499, 0), hole = Strip(37499, 10);
  std::map<std::pair<double, double>, std::pair<int, size_t>> corner;  // polygon, index
  for (const std::vector<Point>* polygon : {&outline, &hole}) {
    for (size_t k = 0; k < polygon->size(); ++k) {
      corner[{(*polygon)[k].x, (*polygon)[k].y}] = {polygon == &outline ? 0 : 1, k};
    }
  }
  auto cornerOf = [&](Point p) { return corner.at({std::round(p.x), std::round(p.y)}); };
  for (double apart : {0.0, 0.001}) {
    std::vector<Line> lines;
    for (const std::vector<Point>* polygon : {&outline, &hole}) {
      const std::vector<Point>& p = *polygon;
      for (size_t k = 0; k < p.size(); ++k) {
        const Point b = p[(k + 1) % p.size()];
        lines.push_back({{p[k].x + apart, p[k].y}, {b.x, b.y + apart}});
      }
    }
    std::mt19937 random(7);
    std::shuffle(lines.begin(), lines.end(), random);
    for (size_t k = 0; k < lines.size(); k += 2) std::swap(lines[k].a, lines[k].b);

    const std::vector<Ring> rings = Read(lines);
    ASSERT_EQ(rings.size(), 2u) << apart;
    // Each ring walks round one polygon, corner by corner (each corner twice when the ends
    // are apart), the way its first edge of the file runs: the first ring that of the file's
    // first edge.
    EXPECT_EQ(cornerOf(rings[0][0]).first, cornerOf(lines[0].a).first) << apart;
    int seen[2] = {0, 0};
    for (const Ring& ring : rings) {
      const int polygon = cornerOf(ring[0]).first;
      const size_t size = polygon == 0 ? outline.size() : hole.size();
      ++seen[polygon];
      ASSERT_EQ(ring.size(), apart == 0 ? size : 2 * size) << apart;
      std::vector<std::pair<int, size_t>> walk;
      for (Point p : ring) {
        if (walk.empty() || cornerOf(p) != walk.back()) walk.push_back(cornerOf(p));
      }
      if (walk.back() == walk.front()) walk.pop_back();
      ASSERT_EQ(walk.size(), size) << apart;
      const Line& first = *std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
        return cornerOf(l.a).first == polygon;
      });
      const size_t step = (cornerOf(first.b).second + size - cornerOf(first.a).second) % size;
      for (size_t i = 0; i < size; ++i) {
        ASSERT_EQ(walk[i].first, polygon) << apart << ", corner " << i;
        ASSERT_EQ(walk[(i + 1) % size].second, (walk[i].second + step) % size)
            << apart << ", corner " << i;
      }
    }
    EXPECT_EQ(seen[0], 1) << apart;
    EXPECT_EQ(seen[1], 1) << apart;
  }
}

}  // namespace

// RowWorkers: every row made once and taken in order, workers kept within their window, a
// worker's failure thrown to the caller, and no thread left when the caller leaves early.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Graphics/JPEGsource/jpegrowworkers.h"

namespace rasqet::test {
namespace {

using Quorvante::RowWorkers;

TEST(RowWorkers, ThreadsForASetting) {
  using Quorvante::ThreadsFor;
  struct Case {
    std::uint32_t setting;
    std::uint64_t pixels;
    bool progressive;
    std::uint32_t freeCores, threads;
  };
  for (const Case c :
       {Case{1, 1u << 30, false, 8, 1},  // a count given is a count kept
        Case{3, 1, false, 8, 3}, Case{3, 1u << 30, true, 1, 3},
        // The default: one per free core up to the cap, none beside the caller for a small
        // picture, a progressive file or a machine whose other cores are busy.
        Case{0, 1u << 30, false, 2, 2}, Case{0, 1u << 30, false, 16, 4},
        Case{0, 1u << 30, false, 1, 1}, Case{0, 1u << 30, true, 8, 1},
        Case{0, 640 * 480, false, 8, 1}, Case{0, 3u << 18, false, 8, 3}, Case{0, 1, false, 8, 1}}) {
    static std::uint32_t freeCores;
    static bool asked;
    freeCores = c.freeCores;
    asked = false;
    const std::uint32_t threads = ThreadsFor(c.setting, c.pixels, c.progressive, [] {
      asked = true;
      return freeCores;
    });
    EXPECT_EQ(threads, c.threads) << c.setting << " " << c.pixels << " " << c.progressive << " "
                                  << c.freeCores;
    // The cores are counted only where the answer depends on them.
    EXPECT_EQ(asked, c.setting == 0 && !c.progressive && c.pixels >= 2u << 18) << c.pixels;
  }
}

TEST(RowWorkers, MakesEveryRowOnceWithinTheWindow) {
  struct Case {
    std::uint32_t threads, rows, window;
  };
  for (const Case c : {Case{1, 5, 1}, Case{2, 40, 4}, Case{3, 40, 1}, Case{4, 3, 8},
                       Case{8, 100, 16}, Case{2, 1, 2}}) {
    std::unique_ptr<std::atomic<int>[]> made(new std::atomic<int>[c.rows]);
    for (std::uint32_t i = 0; i < c.rows; ++i) made[i] = 0;
    std::atomic<std::uint32_t> taken{0};
    std::atomic<bool> outsideWindow{false};
    std::atomic<bool> badMaker{false};
    {
      RowWorkers workers(c.threads, c.rows, c.window, [&](std::uint32_t row, std::uint32_t maker) {
        if (row >= taken + c.window) outsideWindow = true;
        if (maker >= c.threads) badMaker = true;
        ++made[row];
      });
      for (std::uint32_t row = 0; row < c.rows; ++row) {
        taken = row;
        workers.Take(row);
        EXPECT_EQ(made[row], 1) << c.threads << " threads, row " << row;
      }
    }
    for (std::uint32_t i = 0; i < c.rows; ++i) EXPECT_EQ(made[i], 1) << i;
    EXPECT_FALSE(outsideWindow) << c.threads << " threads, window " << c.window;
    EXPECT_FALSE(badMaker);
  }
}

TEST(RowWorkers, OneThreadMakesEachRowWhenTaken) {
  std::vector<std::uint32_t> order;
  RowWorkers workers(1, 4, 4, [&](std::uint32_t row, std::uint32_t maker) {
    EXPECT_EQ(maker, 0u);
    order.push_back(row);
  });
  for (std::uint32_t row = 0; row < 4; ++row) {
    workers.Take(row);
    EXPECT_EQ(order.size(), row + 1);  // nothing made ahead
  }
}

TEST(RowWorkers, AFailedRowIsThrownToTheCaller) {
  for (const std::uint32_t threads : {1u, 2u, 4u}) {
    RowWorkers workers(threads, 50, 50, [](std::uint32_t row, std::uint32_t) {
      if (row == 20) throw std::runtime_error("row 20");
    });
    bool thrown = false;
    try {
      for (std::uint32_t row = 0; row < 50; ++row) workers.Take(row);
    } catch (const std::runtime_error& e) {
      thrown = true;
      EXPECT_STREQ(e.what(), "row 20");
    }
    EXPECT_TRUE(thrown) << threads;
  }
}

// A caller that stops taking (a cancel) leaves through the destructor, which must neither
// wait for the rows no one takes nor leave a worker running.
TEST(RowWorkers, LeavingEarlyStopsTheWorkers) {
  std::atomic<std::uint32_t> made{0};
  {
    RowWorkers workers(4, 1000, 8, [&](std::uint32_t, std::uint32_t) { ++made; });
    workers.Take(0);
    workers.Take(1);
  }
  const std::uint32_t afterwards = made;
  EXPECT_LE(afterwards, 2u + 8u);  // at most the window beyond the rows taken
}

}  // namespace
}  // namespace rasqet::test

// FreeCores: never below one nor above the cores, and one while every core is kept busy.
#include "Graphics/freecores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace rasqet::test {
namespace {

using Quorvante::FreeCores;

TEST(FreeCores, BetweenOneAndTheCores) {
  const std::uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::uint32_t freeCores = FreeCores();
  EXPECT_GE(freeCores, 1u);
  EXPECT_LE(freeCores, cores);
}

#if defined(__linux__)
TEST(FreeCores, OneWhileEveryOtherCoreIsBusy) {
  const std::uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<bool> stop{false};
  std::atomic<std::uint32_t> spinning{0};
  std::vector<std::thread> spinners;
  for (std::uint32_t i = 0; i < cores; ++i) {
    spinners.emplace_back([&] {
      ++spinning;
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  }
  while (spinning < cores) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::uint32_t freeCores = FreeCores();
  stop = true;
  for (std::thread& spinner : spinners) spinner.join();
  EXPECT_EQ(freeCores, 1u);
}
#endif

}  // namespace
}  // namespace rasqet::test

#include "Graphics/freecores.h"

#include <cstdint>
#include <thread>

#if defined(__linux__)
#include <algorithm>
#include <cstdio>
#endif

namespace Quorvante {

namespace {

#if defined(__linux__)
// The threads running or ready to run, the caller among them; 0 when unreadable. The fourth
// field of /proc/loadavg is "runnable/total".
std::uint32_t RunnableThreads() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr) return 0;
  unsigned runnable = 0;
  if (std::fscanf(file, "%*s %*s %*s %u/", &runnable) != 1) runnable = 0;
  std::fclose(file);
  return runnable;
}

// The least of a few readings: a thread that has just woken for a moment counts as runnable
// in one of them, a thread that keeps a core busy in all.
std::uint32_t OtherRunnableThreads() {
  constexpr int kReadings = 3;
  std::uint32_t least = UINT32_MAX;
  for (int i = 0; i < kReadings; ++i) least = std::min(least, RunnableThreads());
  return least == 0 ? 0 : least - 1;
}
#else
std::uint32_t OtherRunnableThreads() {
  return 0;
}
#endif

}  // namespace

std::uint32_t FreeCores() {
  const std::uint32_t cores = std::thread::hardware_concurrency();  // 0 when unknown
  const std::uint32_t others = OtherRunnableThreads();
  return cores > others + 1 ? cores - others : 1;
}

}  // namespace Quorvante

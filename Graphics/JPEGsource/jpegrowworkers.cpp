#include "Graphics/JPEGsource/jpegrowworkers.h"

#include <system_error>
#include <utility>

namespace Quorvante {

std::uint32_t ThreadsFor(std::uint32_t setting, std::uint64_t pixels) {
  constexpr std::uint64_t kPixelsPerThread = std::uint64_t{1} << 18;
  if (setting != 0) return setting;
  const std::uint64_t cores = std::thread::hardware_concurrency();  // 0 when unknown
  const std::uint64_t worthWhile = pixels / kPixelsPerThread;
  const std::uint64_t threads = cores < worthWhile ? cores : worthWhile;
  return threads == 0 ? 1 : static_cast<std::uint32_t>(threads);
}

RowWorkers::RowWorkers(std::uint32_t threads, std::uint32_t rows, std::uint32_t window,
                       MakeRow make)
    : makeRow(std::move(make)), rowCount(rows), windowRows(window == 0 ? 1 : window), done(rows) {
  // No more workers than rows they could make beside the caller's.
  const std::uint32_t wanted = threads > rows ? rows : threads;
  for (std::uint32_t maker = 1; maker < wanted; ++maker) {
    try {
      workers.emplace_back(&RowWorkers::Work, this, maker);
    } catch (const std::system_error&) {
      break;  // the system has no thread to spare: the caller makes the rest
    }
  }
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard<std::mutex> guard(lock);
    stop = true;
  }
  startable.notify_all();
  for (std::thread& worker : workers) worker.join();
}

void RowWorkers::Take(std::uint32_t row) {
  std::unique_lock<std::mutex> guard(lock);
  taken = row;
  if (!workers.empty()) startable.notify_all();  // the window moved on
  // While the row is not made, the caller makes the next row no one has started (this one
  // first), so that it never waits while there is work it could do.
  while (!done[row]) {
    if (failure != nullptr) std::rethrow_exception(failure);
    if (MayStart()) {
      const std::uint32_t next = nextRow++;
      guard.unlock();
      makeRow(next, 0);
      guard.lock();
      done[next] = true;
    } else {
      made.wait(guard);
    }
  }
}

void RowWorkers::Work(std::uint32_t maker) {
  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    startable.wait(guard, [&] { return stop || failure != nullptr || MayStart(); });
    if (stop || failure != nullptr) return;
    const std::uint32_t row = nextRow++;
    guard.unlock();
    std::exception_ptr thrown;
    try {
      makeRow(row, maker);
    } catch (...) {
      thrown = std::current_exception();
    }
    guard.lock();
    if (thrown != nullptr) {
      failure = thrown;
    } else {
      done[row] = true;
    }
    made.notify_all();
  }
}

}  // namespace Quorvante

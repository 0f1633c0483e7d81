#include "Graphics/JPEGsource/jpegrowworkers.h"

#include <pthread.h>

#include <new>
#include <utility>

namespace Quorvante {

std::uint32_t ThreadsFor(std::uint32_t setting, std::uint64_t pixels, bool progressive,
                         std::uint32_t (*freeCores)()) {
  constexpr std::uint64_t kPixelsPerThread = std::uint64_t{1} << 18;
  if (setting != 0) return setting;
  if (progressive) return 1;
  const std::uint64_t worthWhile = pixels / kPixelsPerThread;
  if (worthWhile < 2) return 1;
  std::uint64_t threads = freeCores();
  if (threads > kMaxDefaultThreads) threads = kMaxDefaultThreads;
  if (threads > worthWhile) threads = worthWhile;
  return threads == 0 ? 1 : static_cast<std::uint32_t>(threads);
}

// A worker thread with a small stack (POSIX threads: std::thread sets no stack size).
struct RowWorkers::Worker {
  RowWorkers* owner;
  std::uint32_t maker;
  pthread_t thread;
};

void* RowWorkers::WorkerMain(void* worker) {
  Worker& w = *static_cast<Worker*>(worker);
  w.owner->Work(w.maker);
  return nullptr;
}

RowWorkers::RowWorkers(std::uint32_t threads, std::uint32_t rows, std::uint32_t window,
                       MakeRow make)
    : makeRow(std::move(make)), rowCount(rows), windowRows(window == 0 ? 1 : window), done(rows) {
  // No more workers than rows they could make beside the caller's.
  const std::uint32_t wanted = threads > rows ? rows : threads;
  if (wanted <= 1) return;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  pthread_attr_setstacksize(&attributes, kWorkerStackBytes);
  workers.reserve(wanted - 1);
  for (std::uint32_t maker = 1; maker < wanted; ++maker) {
    Worker* worker = new (std::nothrow) Worker{this, maker, {}};
    if (worker == nullptr) break;
    if (pthread_create(&worker->thread, &attributes, &RowWorkers::WorkerMain, worker) != 0) {
      delete worker;
      break;  // the system has no thread to spare: the caller makes the rest
    }
    workers.push_back(worker);
  }
  pthread_attr_destroy(&attributes);
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard<std::mutex> guard(lock);
    stop = true;
  }
  startable.notify_all();
  for (Worker* worker : workers) {
    pthread_join(worker->thread, nullptr);
    delete worker;
  }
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

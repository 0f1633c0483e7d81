// Rows of a stage made on worker threads and taken in order by the calling thread, which
// codes them and reports progress. While the row it takes is not made, the caller makes rows
// no worker has started (that row first), so with one thread there are no workers and every
// row is made by the caller, just before it is taken. Workers run at most a window of rows ahead of
// the row taken last, so a stage that makes its rows into a ring of slots (row % window) never
// overwrites a row still in use. The destructor stops the workers and joins them, also when the
// caller leaves by an exception (a cancel), so no thread outlives the stage.
#ifndef QUORVANTE_JPEGROWWORKERS_H
#define QUORVANTE_JPEGROWWORKERS_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace Quorvante {

// The most threads the default gives an image: the calling thread codes every row alone, so
// beyond a few workers that convert and transform rows for it, more only wait.
constexpr std::uint32_t kMaxDefaultThreads = 4;
// A worker's stack: rows are made in heap memory, so a small one serves, and a host's 2 GB
// address space is not spent on reservations.
constexpr std::size_t kWorkerStackBytes = 256 * 1024;

// The threads an encoder uses for an image of pixels pixels: setting itself, or for 0 one per
// free core (FreeCores: a worker on a core that another program keeps busy slows the caller
// down) up to kMaxDefaultThreads, but no more than leave each thread a quarter megapixel (on
// smaller pictures starting and waking workers costs more than they save), and one for a
// progressive file (measured slower with workers, idle or under load: its passes interleave
// too little work per row). freeCores is asked only when the answer depends on it: counting
// them may take a moment (a sample of the processors' busy time on Windows).
std::uint32_t ThreadsFor(std::uint32_t setting, std::uint64_t pixels, bool progressive,
                         std::uint32_t (*freeCores)());

class RowWorkers {
 public:
  // make(row, maker) makes one row; maker (0 for the caller, 1 to threads - 1 for the
  // workers) tells apart the makers' own scratch memory. The caller may make a row ahead of
  // the one it takes.
  using MakeRow = std::function<void(std::uint32_t row, std::uint32_t maker)>;

  RowWorkers(std::uint32_t threads, std::uint32_t rows, std::uint32_t window, MakeRow make);
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;
  ~RowWorkers();

  // Returns once row is made; rows are taken in order 0, 1, 2, ... and taking a row gives
  // back the one taken before. A worker's exception is thrown here.
  void Take(std::uint32_t row);

 private:
  void Work(std::uint32_t maker);
  static void* WorkerMain(void* worker);
  // With the lock held: the next row a worker may start, if any.
  bool MayStart() const { return nextRow < rowCount && nextRow < taken + windowRows; }

  MakeRow makeRow;
  std::uint32_t rowCount;
  std::uint32_t windowRows;
  std::mutex lock;
  std::condition_variable startable;  // a row became free to start, or stop was set
  std::condition_variable made;       // a row was made
  std::uint32_t nextRow = 0;          // rows below it are started
  std::uint32_t taken = 0;            // the row the caller took last
  std::vector<bool> done;
  std::exception_ptr failure;
  bool stop = false;
  struct Worker;
  std::vector<Worker*> workers;
};

}  // namespace Quorvante

#endif

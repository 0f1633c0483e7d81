/*
 * Writes a PNG on a worker thread while the picture is still being drawn, the worker waiting on
 * drawn rows and reporting its percentage through RowWritten. Finish, on the drawing thread, shows
 * that percentage until the worker is done, then rethrows its exception or reports a failed write.
 * The flags, percentage and exception are shared under lock and signalled on changed. Without a
 * thread, Finish saves the whole file the ordinary way.
 */
#include "output/pngwritebehind.h"

#include <system_error>

#include "host/hostinterface.h"
#include "output/savedrivers.h"
#include "output/statusline.h"

PngWriteBehind::PngWriteBehind(const Quorvante::RasterImage& picture, const char* name,
                               int zlibLevel)
    : image(picture), fileName(name), level(zlibLevel) {
  try {
    writer = std::thread(&PngWriteBehind::Write, this);
  } catch (const std::system_error&) {
    // No thread to spare: Finish writes the file once the drawing is done.
  }
}

PngWriteBehind::~PngWriteBehind() {
  if (!writer.joinable()) return;
  drawn.Abandon();
  writer.join();
}

void PngWriteBehind::Write() {
  bool written = false;
  std::exception_ptr thrown;
  try {
    // Nothing is created before the first rows: a drawing abandoned early leaves no trace.
    if (drawn.WaitBeyond(0) > 0) written = WritePngFile(fileName, image, level, *this, &drawn);
  } catch (...) {
    thrown = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    done = true;
    whole = written;
    failure = thrown;
  }
  changed.notify_all();
}

void PngWriteBehind::RowWritten(std::uint32_t percent) {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (percentWritten == percent) return;
    percentWritten = percent;
  }
  changed.notify_all();
}

void PngWriteBehind::Finish() {
  if (!writer.joinable()) {
    SavePngFile(image, fileName.c_str());
    return;
  }
  _StatusMsg("Saving PNG file...");
  // -1 matches no percentage, so the first pass shows the current one.
  std::int64_t shown = -1;
  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    // Progress is checked before done, so the last percentage is shown; the lock is dropped while
    // the status line is written, so the worker is not held up.
    if (percentWritten != shown) {
      shown = percentWritten;
      guard.unlock();
      ShowPercent("Saving PNG file... !01%", static_cast<std::uint32_t>(shown));
      guard.lock();
    } else if (done) {
      break;
    } else {
      changed.wait(guard);
    }
  }
  guard.unlock();
  writer.join();
  // The worker's exception surfaces here on the drawing thread.
  if (failure) std::rethrow_exception(failure);
  if (!whole) _ErrorBox("Error saving PNG file!");
  _StatusMsg(nullptr);
}

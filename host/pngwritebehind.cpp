#include "host/pngwritebehind.h"

#include <new>
#include <system_error>

#include "host/hostinterface.h"
#include "host/savedrivers.h"
#include "host/statusline.h"

PngWriteBehind::PngWriteBehind(const Quorvante::RasterImage& picture, const char* name,
                               int zlibLevel)
    : image(picture), fileName(name), level(zlibLevel) {
  try {
    writer = std::thread(&PngWriteBehind::Write, this);
  } catch (const std::system_error&) {
    // No thread to spare: Finish writes the file once the drawing is done.
  } catch (const std::bad_alloc&) {
    // Nor memory for one: the same.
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
  // The status line gets what SavePngFile shows, one percentage a row, whatever the writer
  // had done while the bands were drawn: the rows it has passed are caught up at once.
  _StatusMsg("Saving PNG file...");
  const auto height = static_cast<std::uint64_t>(image.Height());
  std::uint64_t nextRow = 0;  // the first row whose percentage is not shown yet
  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    const std::int64_t written = percentWritten;
    const bool finished = done;
    guard.unlock();
    for (; nextRow < height && static_cast<std::int64_t>(nextRow * 100 / height) <= written;
         ++nextRow) {
      ShowPercent("Saving PNG file... !01%", static_cast<std::uint32_t>(nextRow * 100 / height));
    }
    if (finished) break;
    guard.lock();
    changed.wait(guard, [&] { return percentWritten != written || done; });
  }
  writer.join();
  if (failure) std::rethrow_exception(failure);
  if (!whole) _ErrorBox("Error saving PNG file!");
  _StatusMsg(nullptr);
}

#include "host/pngwritebehind.h"

#include <new>
#include <system_error>

#include "Graphics/pngencoder.h"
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
  std::exception_ptr thrown;
  try {
    // Nothing is created before the first rows: a drawing abandoned early leaves no trace.
    if (drawn.WaitBeyond(0) > 0) {
      Quorvante::PngEncoder encoder;
      encoder.SetCompressionLevel(level);
      encoder.SetDrawnRows(&drawn);
      encoder.SetProgressFunction(RowWritten, reinterpret_cast<std::uintptr_t>(this));
      encoder.WriteImageFile(fileName, image);
    }
  } catch (...) {
    thrown = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    done = true;
    failure = thrown;
  }
  changed.notify_all();
}

void PngWriteBehind::RowWritten(Quorvante::ImageCoder&, std::uintptr_t self, std::uint32_t,
                                std::uint32_t, std::uint32_t percent, bool&) {
  auto& writeBehind = *reinterpret_cast<PngWriteBehind*>(self);
  {
    std::lock_guard<std::mutex> guard(writeBehind.lock);
    if (writeBehind.percentWritten == percent) return;
    writeBehind.percentWritten = percent;
  }
  writeBehind.changed.notify_all();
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
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const Quorvante::PngEncoder::PngError& pngFailure) {
      ShowPngFailure(pngFailure);
      return;
    }
  }
  _StatusMsg(nullptr);
}

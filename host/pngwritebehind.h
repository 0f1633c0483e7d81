// A PNG file written on a thread of its own while the picture's bands are still being drawn,
// so that zlib, the longest part of a PNG export at level 9, works beside the drawing. Only the
// drawing thread calls the host: the write's progress reaches the status line once the
// drawing is done.
#ifndef RASQET_HOST_PNGWRITEBEHIND_H
#define RASQET_HOST_PNGWRITEBEHIND_H

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "Graphics/drawnrows.h"
#include "Graphics/imagecoder.h"
#include "Graphics/rasterimage.h"
#include "host/saveformats.h"

class PngWriteBehind : public WriteBehind {
 public:
  // Starts the writing thread, which waits for image's first rows. Where the system gives no
  // thread, Finish writes the whole file instead.
  PngWriteBehind(const Quorvante::RasterImage& image, const char* fileName, int level);
  // A write not finished is abandoned: its thread stops, and the folder is as it was.
  ~PngWriteBehind() override;
  PngWriteBehind(const PngWriteBehind&) = delete;
  PngWriteBehind& operator=(const PngWriteBehind&) = delete;

  Quorvante::DrawnRows& Rows() override { return drawn; }

  // Every row is drawn: shows the write's progress until the file is whole, then what
  // SavePngFile shows ("Error saving PNG file!" and the reason when the write failed). Any
  // other exception of the write (a target that cannot be replaced) passes on from here.
  void Finish() override;

 private:
  void Write();
  // The encoder's progress, on the writing thread: kept for Finish to show.
  static void RowWritten(Quorvante::ImageCoder& coder, std::uintptr_t self,
                         std::uint32_t currentPass, std::uint32_t passCount, std::uint32_t progress,
                         bool& cancel);

  const Quorvante::RasterImage& image;
  const std::string fileName;
  const int level;
  Quorvante::DrawnRows drawn;
  std::thread writer;

  // Shared with the writing thread.
  std::mutex lock;
  std::condition_variable changed;
  std::int64_t percentWritten = -1;  // none yet
  bool done = false;
  std::exception_ptr failure;
};

#endif

// The rows of a picture that one thread draws, top row first, while another thread takes them
// as they come: a writer that works beside the drawing.
#ifndef QUORVANTE_DRAWNROWS_H
#define QUORVANTE_DRAWNROWS_H

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Quorvante {

class DrawnRows {
 public:
  // Rows [0, rows) are final; the raster's size and every row above rows are then fixed.
  void Drawn(std::int32_t rows);
  // No more rows will come (the drawing failed or was cancelled).
  void Abandon();
  // Waits until more than rows rows are drawn: returns how many are, or -1 when the drawing
  // was abandoned first.
  std::int32_t WaitBeyond(std::int32_t rows);

 private:
  std::mutex lock;
  std::condition_variable changed;
  std::int32_t drawnRows = 0;
  bool abandoned = false;
};

}  // namespace Quorvante

#endif

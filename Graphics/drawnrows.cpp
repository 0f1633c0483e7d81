/*
 * Drawn and Abandon change the shared state under the lock, then wake every waiter; WaitBeyond
 * sleeps until either change answers it.
 */
#include "Graphics/drawnrows.h"

namespace Quorvante {

void DrawnRows::Drawn(std::int32_t rows) {
  {
    std::lock_guard<std::mutex> guard(lock);
    drawnRows = rows;
  }
  changed.notify_all();
}

void DrawnRows::Abandon() {
  {
    std::lock_guard<std::mutex> guard(lock);
    abandoned = true;
  }
  changed.notify_all();
}

std::int32_t DrawnRows::WaitBeyond(std::int32_t rows) {
  std::unique_lock<std::mutex> guard(lock);
  changed.wait(guard, [&] { return abandoned || drawnRows > rows; });
  // Abandonment wins even when enough rows were drawn.
  return abandoned ? -1 : drawnRows;
}

}  // namespace Quorvante

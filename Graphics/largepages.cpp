/*
 * Rounds the buffer inward to 2 MiB boundaries and advises huge pages there; other systems ignore
 * the call.
 */
#include "Graphics/largepages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Quorvante {

#if defined(__linux__)
void PreferLargePages(void* start, std::size_t bytes) {
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  // For a buffer at 1 MiB, 4 MiB long: first is 2 MiB and end 4 MiB, so one large page is advised.
  const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (begin + bytes) & ~(kLargePage - 1);
  if (end <= first) return;
  madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
#else
void PreferLargePages(void*, std::size_t) {}
#endif

}  // namespace Quorvante

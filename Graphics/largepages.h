// Large pages for a large buffer the caller is about to fill: on Linux, transparent huge
// pages for the 2 MiB-aligned inside of it, so that the first write takes one fault per 2 MiB
// instead of one per 4 KiB page (on virtual machines each fault is dear: a 12-megapixel raster
// cost more to touch than to encode). Elsewhere it does nothing.
#ifndef QUORVANTE_LARGEPAGES_H
#define QUORVANTE_LARGEPAGES_H

#include <cstddef>

namespace Quorvante {

// Call before the buffer's memory is first written; a refusal by the system is no error.
void PreferLargePages(void* start, std::size_t bytes);

}  // namespace Quorvante

#endif

// Large pages for a large buffer the caller is about to fill: on Linux, transparent huge
// pages for the 2 MiB-aligned inside of it, so that the first write takes one fault per 2 MiB
// instead of one per 4 KiB page (on virtual machines each fault is dear: the tool's raster of
// a 12-megapixel picture cost more to touch than to encode). Elsewhere it does nothing.
#ifndef RASQET_TOOLS_LARGEPAGES_H
#define RASQET_TOOLS_LARGEPAGES_H

#include <cstddef>

namespace rasqet {

// Call before the buffer's memory is first written; a refusal by the system is no error.
void PreferLargePages(void* start, std::size_t bytes);

}  // namespace rasqet

#endif

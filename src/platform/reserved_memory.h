#pragma once
// Memory reserved in one piece without being touched: it reads as zeros and
// becomes resident page by page only where it is first written or read, so
// a large reservation costs nothing until it is used. Not charged to the
// notional heap (free_memory.h): the caller charges what it stands for.
#include <cstddef>

namespace platform {

// `bytes` of zeroed memory, or nullptr when the system refuses them.
void* ReserveMemory(size_t bytes);
// Gives back a reservation made with `bytes` (nothing for nullptr).
void ReleaseMemory(void* reserved, size_t bytes);

}  // namespace platform

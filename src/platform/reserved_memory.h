#pragma once
// Memory reserved in one piece without being touched: it reads as zeros and
// becomes resident page by page only where it is first written or read, so
// a large reservation costs nothing until it is used. Not charged to the
// notional heap (free_memory.h): the caller charges what it stands for.
#include <cstddef>

namespace platform {

// One reservation: where it starts and how many bytes it holds; empty when
// base is nullptr.
struct ReservedBlock {
  void* base = nullptr;
  size_t bytes = 0;
};

// Reserves `bytes` of zeroed memory into `block`; false, with the block left
// empty, when the system refuses them.
bool ReserveBlock(ReservedBlock& block, size_t bytes);
// Gives the block back and leaves it empty (nothing for an empty block).
void ReleaseBlock(ReservedBlock& block);

}  // namespace platform

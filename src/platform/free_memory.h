#pragma once
// The notional heap that stands in for DOS free memory. Its size is by
// default the smaller of the system's available memory and the process's
// data-size limit, taken once; a test hook sets a smaller one. Memory the
// engine takes for page frames, descriptors and buffers is charged to it, so
// "not enough memory" happens where it would on a small machine.
#include <cstdint>
#include <optional>

namespace platform {

uint64_t FreeMemory();        // bytes still free in the notional heap
uint64_t LargestFreeBlock();  // the largest single block that could be given now

// Charges `bytes` to the heap; false (and nothing charged) when it is not there.
bool TakeMemory(uint64_t bytes);
void GiveBackMemory(uint64_t bytes);

// Test hook: a heap of this many bytes in all (nothing taken yet); nullopt
// returns to the real size.
void SetNotionalHeap(std::optional<uint64_t> totalBytes);

}  // namespace platform

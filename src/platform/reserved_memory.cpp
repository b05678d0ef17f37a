#include "platform/reserved_memory.h"

#include <sys/mman.h>

namespace platform {

bool ReserveBlock(ReservedBlock& block, size_t bytes) {
  block = {};
  if (bytes == 0) return false;
  void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return false;
  block = {base, bytes};
  return true;
}

void ReleaseBlock(ReservedBlock& block) {
  if (block.base != nullptr) munmap(block.base, block.bytes);
  block = {};
}

}  // namespace platform

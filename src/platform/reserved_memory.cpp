#include "platform/reserved_memory.h"

#include <sys/mman.h>

namespace platform {

void* ReserveMemory(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* reserved = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return reserved == MAP_FAILED ? nullptr : reserved;
}

void ReleaseMemory(void* reserved, size_t bytes) {
  if (reserved != nullptr) munmap(reserved, bytes);
}

}  // namespace platform

/*
 * Keeps a tally of memory taken against a fixed total; nothing is allocated here. The total is
 * measured on first use and again only when SetNotionalHeap asks for the real size.
 */
#include "platform/free_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace platform {

namespace {

uint64_t SystemAvailableMemory() {
  uint64_t available = UINT64_MAX;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kilobytes;
  std::string unit;
  // Each pass reads a name, a number and a unit: "MemAvailable: 2048 kB" gives 2097152 bytes.
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == "MemAvailable:") {
      available = kilobytes * 1024;
      break;
    }
  }
  rlimit limit;
  if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    available = std::min<uint64_t>(available, limit.rlim_cur);
  // Neither source gave a figure, so 1 GiB is assumed.
  if (available == UINT64_MAX) available = uint64_t{1} << 30;
  return available;
}

struct NotionalHeap {
  uint64_t total;
  uint64_t taken = 0;
};

NotionalHeap& Heap() {
  static NotionalHeap heap{SystemAvailableMemory()};
  return heap;
}

}  // namespace

uint64_t FreeMemory() { return Heap().total - std::min(Heap().taken, Heap().total); }

uint64_t LargestFreeBlock() { return FreeMemory(); }

bool TakeMemory(uint64_t bytes) {
  if (bytes > FreeMemory()) return false;
  Heap().taken += bytes;
  return true;
}

// Giving back more than was taken stops at zero; the unsigned count would otherwise wrap to a huge
// value.
void GiveBackMemory(uint64_t bytes) { Heap().taken -= std::min(bytes, Heap().taken); }

void SetNotionalHeap(std::optional<uint64_t> totalBytes) {
  Heap() = NotionalHeap{totalBytes ? *totalBytes : SystemAvailableMemory()};
}

}  // namespace platform

#include "support/process_io.h"

#include <cstdio>
#include <cstring>

namespace bench {

ProcessIo ProcessIoNow() {
  ProcessIo io;
  FILE* file = std::fopen("/proc/self/io", "r");
  if (file == nullptr) return io;
  char name[32];
  long value = 0;
  while (std::fscanf(file, "%31[^:]: %ld ", name, &value) == 2) {
    if (std::strcmp(name, "syscr") == 0) io.reads = value;
    if (std::strcmp(name, "syscw") == 0) io.writes = value;
  }
  std::fclose(file);
  return io;
}

ProcessIo ProcessIoSince(const ProcessIo& start) {
  const ProcessIo now = ProcessIoNow();
  return {now.reads - start.reads, now.writes - start.writes};
}

}  // namespace bench

// libFuzzer target: a host file (host_files.h).
#include <cstddef>
#include <cstdint>

#include "host_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ExerciseHostFile({data, size});
  return 0;
}

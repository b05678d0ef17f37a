// libFuzzer target: a run record (run_record.h).
#include <cstddef>
#include <cstdint>

#include "run_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ExerciseRunRecord({data, size});
  return 0;
}

// libFuzzer target: a database image (database_image.h).
#include <cstddef>
#include <cstdint>

#include "database_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ExerciseDatabaseImage({data, size});
  return 0;
}

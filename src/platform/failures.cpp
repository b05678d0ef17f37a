/*
 * Throws the fault by value, moving the text into it.
 */
#include "platform/failures.h"

#include <utility>

namespace platform {

void RaiseFault(int number, std::string where) { throw RunTimeFault{number, std::move(where)}; }

}  // namespace platform

#pragma once
// The workload on one key of a fresh engine database, through the
// program's page stack.
#include <cstdint>
#include <string>

#include "workload.h"

namespace bench {

// Creates the database `base` afresh and runs the four phases on `count`
// keys. Memory is the process's peak resident size after the run.
// False (after a message on stderr) when an operation fails.
bool RunEngineSize(uint32_t count, const std::string& base, SizeResult& result);

}  // namespace bench

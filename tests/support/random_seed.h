#pragma once
// The seed of a randomized test: the one an environment variable gives, to
// replay a failure, or a fresh one. Printed either way, so that every failure
// can be played again.
#include <cstdint>
#include <string>

namespace support {

// The seed `variable` holds (a decimal number), or a random one when it is
// unset; prints "<what> seed N (<variable> replays it)".
uint64_t SeedFromEnvironment(const char* variable, const std::string& what);

}  // namespace support

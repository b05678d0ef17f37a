#include "support/random_seed.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace support {

uint64_t SeedFromEnvironment(const char* variable, const std::string& what) {
  uint64_t seed = std::random_device{}();
  if (const char* given = std::getenv(variable)) seed = std::stoull(given);
  std::printf("%s seed %llu (%s replays it)\n", what.c_str(), static_cast<unsigned long long>(seed), variable);
  std::fflush(stdout);
  return seed;
}

}  // namespace support

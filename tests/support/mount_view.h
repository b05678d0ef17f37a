#pragma once
// The host's files name directories by absolute path, so every machine of a
// host mounts the shared volume at the same path. On one machine standing
// for two, a process plays the second machine by seeing that machine's
// mount at the path where the first machine has its own.
#include <string>

namespace support {

// From now on this process (and every process it starts) sees the directory
// `mount` at `path`, in a mount namespace of its own: whatever it opens under
// `path` goes through `mount`. Needs root. Empty on success, else what failed.
std::string SeeMountAt(const std::string& mount, const std::string& path);

}  // namespace support

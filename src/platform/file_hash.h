#pragma once
// The content hash (content_hash.h) of an open file, read from its first
// byte to its end through the file services.
#include <cstdint>
#include <functional>

namespace platform {

// Sets `size` to the bytes read and `hash` to their hash; returns 0 or the
// DOS error of a failed read. `progress` (may be empty) is called after
// each slice with the bytes read so far.
int OsHashFile(int handle, int64_t& size, uint64_t& hash, const std::function<void(int64_t read)>& progress = {});

}  // namespace platform

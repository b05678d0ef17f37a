/*
 * Reads an open file slice by slice into a running hash, so the buffer stays at one slice however
 * long the file is.
 */
#include "platform/file_hash.h"

#include <vector>

#include "platform/content_hash.h"
#include "platform/os_file.h"

namespace platform {

namespace {
constexpr size_t kSlice = 1 << 20;
}  // namespace

int OsHashFile(int handle, int64_t& size, uint64_t& hash, const std::function<void(int64_t read)>& progress) {
  std::vector<uint8_t> buffer(kSlice);
  ContentHash running = StartContentHash();
  size = 0;
  for (;;) {
    size_t got = 0;
    // The running size is also the next read offset. After a failed read it holds the bytes hashed
    // so far, and hash is left unset.
    if (int error = OsRead(handle, size, buffer.data(), buffer.size(), got)) return error;
    if (got == 0) break;
    AddToContentHash(running, std::span<const uint8_t>(buffer.data(), got));
    size += static_cast<int64_t>(got);
    if (progress) progress(size);
  }
  hash = ContentHashValue(running);
  return 0;
}

}  // namespace platform

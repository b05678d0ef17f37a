#include "platform/file_hash.h"

#include "platform/content_hash.h"
#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/os_file.h"
#include "platform/read_ahead.h"

namespace platform {

int OsHashFile(int handle, int64_t& size, uint64_t& hash, const std::function<void(int64_t read)>& progress) {
  ReadAhead reader(handle);
  ContentHash running = StartContentHash();
  size = 0;
  for (;;) {
    // Each read is one file operation, the one that finds the end too.
    if (int fault = NextFileFault(OsHandlePath(handle))) return fault;
    const SliceRead read = ReadSliceAt(reader, size);
    if (read.error != 0) return DosErrorFromErrno(read.error, {}, false);
    if (read.bytes.empty()) break;
    AddToContentHash(running, read.bytes);
    size += static_cast<int64_t>(read.bytes.size());
    if (progress) progress(size);
  }
  hash = ContentHashValue(running);
  return 0;
}

}  // namespace platform

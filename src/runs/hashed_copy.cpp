#include "runs/hashed_copy.h"

#include "platform/content_hash.h"
#include "platform/os_copy.h"
#include "runs/file_steps.h"

namespace runs {

FileState CopyWithHash(int from, int to, const std::string& toPath, ProgressWindow& window, bool& whole) {
  platform::ContentHash hash = platform::StartContentHash();
  auto sliceDone = [&](int64_t offset, std::span<const uint8_t> bytes, int64_t) {
    platform::AddToContentHash(hash, bytes);
    ShowBytes(window, offset + static_cast<int64_t>(bytes.size()));
  };
  int64_t copied = 0;
  bool noRoom = false;
  CheckStep(platform::OsCopyFileData(from, to, copied, noRoom, sliceDone), "copying to " + toPath);
  whole = !noRoom;
  return FileState{true, copied, platform::ContentHashValue(hash)};
}

}  // namespace runs

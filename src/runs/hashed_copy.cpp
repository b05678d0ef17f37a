#include "runs/hashed_copy.h"

#include <algorithm>
#include <vector>

#include "platform/content_hash.h"
#include "platform/failures.h"
#include "platform/os_copy.h"
#include "platform/os_file.h"
#include "runs/file_steps.h"

namespace runs {

namespace {
constexpr size_t kReadBack = 1 << 20;
}  // namespace

FileState CopyWithHash(int from, int to, const std::string& toPath, ProgressWindow& window, bool& whole) {
  platform::ContentHash hash = platform::StartContentHash();
  std::vector<uint8_t> buffer(kReadBack);
  auto sliceDone = [&](int64_t offset, int64_t length, int64_t) {
    CheckStep(platform::OsStartWriteback(to, offset, length), "writing " + toPath);
    for (int64_t done = 0; done < length;) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(length - done, kReadBack));
      size_t got = 0;
      CheckStep(platform::OsRead(to, offset + done, buffer.data(), want, got), "reading " + toPath);
      if (got != want) platform::RaiseFault(platform::kFaultShortRead, "short read of " + toPath);
      platform::AddToContentHash(hash, std::span<const uint8_t>(buffer.data(), got));
      done += static_cast<int64_t>(got);
    }
    ShowBytes(window, offset + length);
  };
  int64_t copied = 0;
  bool noRoom = false;
  CheckStep(platform::OsCopyFileData(from, to, copied, noRoom, sliceDone), "copying to " + toPath);
  whole = !noRoom;
  return FileState{true, copied, platform::ContentHashValue(hash)};
}

}  // namespace runs

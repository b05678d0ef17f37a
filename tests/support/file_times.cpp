#include "support/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace support {

namespace {

constexpr time_t kLongAgo = 978307200;  // 2001-01-01 00:00:00 UTC

EntryState StateOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  EntryState state;
  state.modifiedNs = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  if (S_ISLNK(info.st_mode)) {
    const std::string target = std::filesystem::read_symlink(path).string();
    state.bytes.assign(target.begin(), target.end());
  } else if (S_ISREG(info.st_mode)) {
    state.bytes = ReadFileBytes(path);
  }
  return state;
}

void Backdate(const std::string& path) {
  const timespec times[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

void PrintTo(const EntryState& state, std::ostream* out) {
  *out << state.bytes.size() << " bytes, modified at " << state.modifiedNs << " ns";
}

std::map<std::string, EntryState> EntryStatesIn(const std::string& dir) {
  std::map<std::string, EntryState> states;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    states[entry.path().filename().string()] = StateOf(entry.path().string());
  states["."] = StateOf(dir);
  return states;
}

void BackdateEntriesIn(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) Backdate(entry.path().string());
  Backdate(dir);
}

}  // namespace support

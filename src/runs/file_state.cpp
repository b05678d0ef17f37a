#include "runs/file_state.h"

#include "platform/file_hash.h"
#include "platform/os_file.h"
#include "runs/file_steps.h"

namespace runs {

FileState CurrentState(const std::string& path, const ReadProgress& progress) {
  int handle = -1;
  if (!OpenToReadIfThere(path, handle)) return FileState{};
  const FileState state = StateOfOpenFile(handle, path, progress);
  CheckStep(platform::OsClose(handle), "closing " + path);
  return state;
}

FileState StateOfOpenFile(int handle, const std::string& path, const ReadProgress& progress) {
  FileState state{true, 0, 0};
  CheckStep(platform::OsHashFile(handle, state.size, state.hash, progress), "reading " + path);
  return state;
}

}  // namespace runs

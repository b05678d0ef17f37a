#include "undo/file_state.h"

#include "platform/dos_error.h"
#include "platform/failures.h"
#include "platform/file_hash.h"
#include "platform/os_file.h"

namespace undo {

FileState CurrentState(const std::string& path, const ReadProgress& progress) {
  int handle = -1;
  const int error = platform::OsOpen(path, true, handle);
  if (error == platform::kDosFileNotFound || error == platform::kDosPathNotFound) return FileState{};
  if (error != 0) platform::RaiseFault(error, "opening " + path);
  const FileState state = StateOfOpenFile(handle, path, progress);
  if (int closeError = platform::OsClose(handle)) platform::RaiseFault(closeError, "closing " + path);
  return state;
}

FileState StateOfOpenFile(int handle, const std::string& path, const ReadProgress& progress) {
  FileState state{true, 0, 0};
  if (int error = platform::OsHashFile(handle, state.size, state.hash, progress)) platform::RaiseFault(error, "reading " + path);
  return state;
}

}  // namespace undo

#include "host/replace_file.h"

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/failures.h"
#include "platform/os_file.h"

namespace host {

namespace {

// Opens and closes `hostPath`: whether the file counts as present. A file
// that exists but cannot be opened counts as absent.
bool Opens(const std::string& hostPath) {
  int handle = -1;
  if (platform::OsOpen(hostPath, false, handle) != 0) return false;
  if (int error = platform::OsClose(handle)) platform::RaiseFault(error, "closing " + hostPath);
  return true;
}

}  // namespace

void ReplaceFile(const std::string& source, const std::string& target) {
  if (!Opens(source)) return;
  if (Opens(target)) {
    if (int error = platform::OsErase(target)) platform::RaiseFault(error, "erasing " + target);
  }
  if (platform::FileExists(target)) platform::RaiseFault(platform::kDosAccessDenied, "cannot replace " + target);
  if (int error = platform::OsRename(source, target)) platform::RaiseFault(error, "renaming " + source);
}

void ReplaceWithBackup(const std::string& current, const std::string& backup, const std::string& replacement) {
  ReplaceFile(current, backup);
  if (platform::FileExists(current)) platform::RaiseFault(platform::kDosAccessDenied, "no backup of " + current);
  ReplaceFile(replacement, current);
  if (!platform::FileExists(current))
    platform::RaiseFault(platform::kDosAccessDenied, "cannot put " + replacement + " in place of " + current);
}

}  // namespace host

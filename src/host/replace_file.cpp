#include "host/replace_file.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/error_report.h"
#include "platform/failure_reason.h"
#include "platform/failures.h"
#include "platform/file_ownership.h"
#include "platform/host_path.h"
#include "platform/os_directory.h"
#include "platform/os_file.h"

namespace host {

namespace {

// Opens and closes `hostPath`: whether the file counts as present. A file
// that exists but cannot be opened counts as absent. A target must open for
// writing and have a write permission bit; a source only needs to open for
// reading (the new file may have been given a mode that lets this process
// read it only, which does not stop the rename).
bool Opens(const std::string& hostPath, bool asTarget) {
  int handle = -1;
  if (platform::OsOpen(hostPath, !asTarget, handle) != 0) return false;
  platform::FileOwnership ownership;
  int error = asTarget ? platform::OsGetOwnership(handle, ownership) : 0;
  if (error != 0) platform::RaiseFault(error, "status of", hostPath);
  if (int closeError = platform::OsClose(handle)) platform::RaiseFault(closeError, "closing", hostPath);
  return !(asTarget && platform::WithoutWritePermission(ownership));
}

// A target that is there but may not be erased (rule 2).
bool TargetProtected(const std::string& target) {
  return !Opens(target, true) && platform::FileExists(target);
}

// `extension` (in capitals) spelled letter by letter in the case of
// `model`, the current file's extension: "dat" gives "dvt", "Dat" "Dvt".
std::string SpelledLike(std::string_view model, std::string_view extension) {
  std::string spelled(extension);
  for (size_t i = 0; i < spelled.size() && !model.empty(); ++i) {
    const auto letter = static_cast<unsigned char>(model[std::min(i, model.size() - 1)]);
    if (std::islower(letter)) spelled[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(spelled[i])));
  }
  return spelled;
}

}  // namespace

ReplacementPaths PathsForReplacing(const std::string& currentHostPath) {
  const std::string current = platform::OnDiskSpelling(currentHostPath);
  const size_t nameStart = current.find_last_of("/\\:") + 1;
  size_t dot = current.rfind('.');
  if (dot == std::string::npos || dot < nameStart) dot = current.size();
  const std::string stem = current.substr(0, dot);
  const std::string_view extension = dot < current.size() ? std::string_view(current).substr(dot + 1) : "";
  return {current, stem + "." + SpelledLike(extension, "DVT"), stem + ".$$$"};
}

void CheckReplacement(const ReplacementPaths& paths, const std::string& shownTemporary) {
  if (int error = platform::OsCheckCreatable(paths.temporary, true))
    platform::ReportError("Error opening: " + shownTemporary, true, platform::FailureReason(error, paths.temporary));
  if (TargetProtected(paths.backup)) platform::RaiseFault(platform::kDosAccessDenied, "cannot replace", paths.backup);
}

void ReplaceFile(const std::string& source, const std::string& target) {
  if (!Opens(source, false)) return;
  if (Opens(target, true)) {
    if (int error = platform::OsErase(target)) platform::RaiseFault(error, "erasing", target);
  }
  if (platform::FileExists(target)) platform::RaiseFault(platform::kDosAccessDenied, "cannot replace", target);
  if (int error = platform::OsRename(source, target)) platform::RaiseFault(error, "renaming", source);
  if (int error = platform::OsCommitDirectory(target)) platform::RaiseFault(error, "syncing the directory of", target);
}

void ReplaceWithBackup(const std::string& current, const std::string& backup, const std::string& replacement) {
  ReplaceFile(current, backup);
  if (platform::FileExists(current)) platform::RaiseFault(platform::kDosAccessDenied, "no backup of", current);
  ReplaceFile(replacement, current);
  if (!platform::FileExists(current))
    platform::RaiseFault(platform::kDosAccessDenied,
                         "cannot put " + platform::ShownPath(replacement) + " in place of", current);
}

}  // namespace host

#include "host/start_replacement.h"

#include <utility>

#include "host/keep_ownership.h"
#include "host/status_window.h"

namespace host {

void CheckReplacementRewrite(const ShownReplacement& shown,
                             void (*openCurrent)(RecordFile& current, const std::string& hostPath)) {
  const ReplacementPaths paths = PathsForReplacing(shown.current);
  RecordFile current;
  openCurrent(current, paths.current);
  CloseRecordFile(current);
  CheckReplacement(paths, shown.temporary);
}

bool StartReplacement(RecordFile& current, RecordFile& replacement, const ReplacementPaths& paths,
                      const ShownReplacement& shown, std::string title) {
  if (!CreateReplacementRecordFile(replacement, paths.temporary, current.recordSize)) {
    CloseRecordFile(current);
    ReportOpenFailure(replacement, shown.temporary);
  }
  if (!OpenStatusWindow(20, 9, 60, 15, std::move(title))) {
    CloseRecordFile(replacement);
    CloseRecordFile(current);
    return false;
  }
  KeepOwnership(current, replacement, shown.current);
  return true;
}

}  // namespace host

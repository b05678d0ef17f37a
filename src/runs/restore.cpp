#include "runs/restore.h"

#include <vector>

#include "host/keep_ownership.h"
#include "host/record_file.h"
#include "isam/engine.h"
#include "platform/content_hash.h"
#include "platform/dos_error.h"
#include "platform/error_report.h"
#include "platform/failures.h"
#include "platform/os_directory.h"
#include "platform/os_directory_handle.h"
#include "platform/os_file.h"
#include "runs/file_state.h"
#include "runs/file_steps.h"
#include "runs/hashed_copy.h"
#include "runs/progress_window.h"
#include "runs/run_directory.h"
#include "runs/run_files.h"

namespace runs {

namespace {

constexpr unsigned kPrivateFileMode = 0600;
constexpr int64_t kLargestLogEntry = 64 << 20;

bool IsDatabase(const RecordedFile& file) { return file.role != FileRole::kHost; }

// As before the run, or, when its state after the run is known, as then.
bool AsBeforeOrAfter(const RecordedFile& file, const FileState& now) {
  return now == file.before || (file.after && now == *file.after);
}

FileAction PutBackAction(const RecordedFile& file) {
  return file.before.present ? FileAction::kPutBack : FileAction::kRemove;
}

// Rule 5 on a shared host: whether the nodes may have changed ALLFILES.
DatabaseLeft SharedDatabaseLeft(const RunRecord& record, const RestorePlan& plan) {
  for (size_t i = 0; i < record.files.size(); ++i) {
    const RecordedFile& file = record.files[i];
    if (file.role != FileRole::kData || AsBeforeOrAfter(file, plan.now[i])) continue;
    return file.after ? DatabaseLeft::kChangedSince : DatabaseLeft::kRunStopped;
  }
  return DatabaseLeft::kNo;
}

// A data file whose modification flag says changes of an open were under
// way when it was last written: the engine refuses to open it.
bool MarkedAsBeingChanged(const std::string& dataFile) {
  int handle = -1;
  if (platform::OsOpen(dataFile, true, handle) != 0) return false;
  uint8_t flag = 0;
  size_t got = 0;
  const bool read = platform::OsRead(handle, isam::kModificationFlagOffset, &flag, 1, got) == 0 && got == 1;
  CheckStep(platform::OsClose(handle), "closing " + dataFile);
  return read && flag == 1;
}

// The run's own entry is exactly what follows the log's length before it.
bool LogEndsInTheRunsEntry(const RecordedLog& log) {
  if (!log.entry || log.entry->length > kLargestLogEntry) return false;
  int handle = -1;
  if (platform::OsOpen(log.path, true, handle) != 0) return false;
  int64_t size = 0;
  std::vector<uint8_t> tail(static_cast<size_t>(log.entry->length));
  size_t got = 0;
  bool whole = platform::OsFileSize(handle, size) == 0 && size == log.entry->offset + log.entry->length &&
               platform::OsRead(handle, log.entry->offset, tail.data(), tail.size(), got) == 0 && got == tail.size();
  CheckStep(platform::OsClose(handle), "closing " + log.path);
  return whole && platform::HashOfBytes(tail) == log.entry->hash;
}

void CutLogEntry(const RecordedLog& log) {
  int handle = -1;
  CheckStep(platform::OsOpenNoLink(log.path, handle), "opening " + log.path);
  CheckStep(platform::OsTruncate(handle, log.entry->offset), "cutting " + log.path);
  CheckStep(platform::OsCommit(handle), "committing " + log.path);
  CheckStep(platform::OsClose(handle), "closing " + log.path);
}

std::string Temporary(const RecordedFile& file) { return file.path + ".RESTORE"; }

// The copy of the file at `index`, open for reading through the run
// directory's descriptor; one that is not there or is not a plain file is
// damaged.
int OpenCopy(int runDirectory, size_t index, const RecordedFile& file) {
  const std::string path = CopyPath(index, file.path);
  int copy = -1;
  const int error = platform::OsOpenToReadAt(runDirectory, CopyName(index, file.path), path, copy);
  if (NotThere(error) || error == platform::kDosAccessDenied)
    platform::ReportError("Damaged copy, nothing was put back: " + path, true);
  CheckStep(error, "opening " + path);
  return copy;
}

// Rule 3.
void CheckCopy(int runDirectory, size_t index, const RecordedFile& file, ProgressWindow& window) {
  const std::string path = CopyPath(index, file.path);
  ShowFile(window, "copy of " + FileName(file.path));
  const int copy = OpenCopy(runDirectory, index, file);
  const FileState state = StateOfOpenFile(copy, path, [&](int64_t bytes) { ShowBytes(window, bytes); });
  CheckStep(platform::OsClose(copy), "closing " + path);
  FinishFile(window, file.before.size);
  if (!(state == file.before)) platform::ReportError("Damaged copy, nothing was put back: " + path, true);
}

// Rule 7, for `path`.
void CheckPlainOrNothing(const std::string& path) {
  if (platform::OsCheckCreatable(path, true) != 0)
    platform::ReportError("Nothing was put back: " + path + " is in the way", true,
                          "Reason: it is not a plain file, or its directory cannot be written");
}

// Rule 1. The new file is checked against the hash as it is written, so
// one that does not match never takes the file's place.
void PutBack(int runDirectory, size_t index, const RecordedFile& file, ProgressWindow& window) {
  const std::string copyPath = CopyPath(index, file.path);
  const std::string temporary = Temporary(file);
  ShowFile(window, FileName(file.path));
  const int copy = OpenCopy(runDirectory, index, file);
  CheckStep(platform::OsRemoveLeftover(temporary), "removing " + temporary);
  host::RecordFile restored{temporary, 1, -1};
  CheckStep(platform::OsCreateNew(temporary, kPrivateFileMode, restored.handle), "creating " + temporary);
  bool whole = true;
  const FileState written = CopyWithHash(copy, restored.handle, temporary, window, whole);
  CheckStep(platform::OsClose(copy), "closing " + copyPath);
  if (!whole || !(written == file.before)) {
    host::CloseRecordFile(restored);
    CheckStep(platform::OsErase(temporary), "erasing " + temporary);
    platform::ReportError(whole ? "Not as its copy when put back: " + file.path : "No room to put back: " + file.path,
                          true);
  }
  CheckStep(platform::OsCommit(restored.handle), "committing " + temporary);
  host::GiveOwnership(restored, file.ownership, file.path);
  host::CloseRecordFile(restored);
  CheckStep(platform::OsRename(temporary, file.path), "renaming " + temporary);
  CheckStep(platform::OsCommitDirectory(file.path), "syncing the directory of " + file.path);
  FinishFile(window, file.before.size);
}

void Remove(const RecordedFile& file) {
  if (platform::OsRemoveLeftover(file.path) != 0) platform::ReportError("Error removing: " + file.path, true);
  CheckStep(platform::OsCommitDirectory(file.path), "syncing the directory of " + file.path);
}

}  // namespace

RestorePlan PlanRestore(const RunRecord& record) {
  const bool undo = record.state == RunState::kFinished;
  RestorePlan plan;
  int64_t total = 0;
  for (const RecordedFile& file : record.files) total += file.before.size;
  ProgressWindow window = OpenProgressWindow("Looking at the host files!", total);
  for (const RecordedFile& file : record.files) {
    ShowFile(window, FileName(file.path));
    plan.now.push_back(CurrentState(file.path, [&](int64_t bytes) { ShowBytes(window, bytes); }));
    FinishFile(window, file.before.size);
  }
  CloseProgressWindow(window);

  if (record.shared) plan.databaseLeft = SharedDatabaseLeft(record, plan);

  for (size_t i = 0; i < record.files.size(); ++i) {
    const RecordedFile& file = record.files[i];
    const bool database = IsDatabase(file);
    FileAction action = plan.now[i] == file.before ? FileAction::kLeave : PutBackAction(file);
    if (database && plan.databaseLeft != DatabaseLeft::kNo) action = FileAction::kLeave;
    // On a shared host ALLFILES changed by a node is left (rule 5) and stops nothing.
    if (undo && action != FileAction::kLeave && !(record.shared && database) && !AsBeforeOrAfter(file, plan.now[i]))
      plan.changedSinceRun.push_back(file.path);
    plan.actions.push_back(action);
  }
  plan.cutLogEntry = record.state == RunState::kRunning && LogEndsInTheRunsEntry(record.log);
  // The data file comes first among ALLFILES' files (run_files.h).
  for (const RecordedFile& file : record.files)
    if (file.role == FileRole::kData) {
      plan.databaseMarked = MarkedAsBeingChanged(file.path);
      break;
    }
  return plan;
}

std::vector<std::string> FilesTouched(const RunRecord& record, const RestorePlan& plan) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < record.files.size(); ++i)
    if (plan.actions[i] != FileAction::kLeave) paths.push_back(record.files[i].path);
  return paths;
}

void CarryOutRestore(RunRecord& record, const RestorePlan& plan) {
  int64_t total = 0;
  for (size_t i = 0; i < record.files.size(); ++i)
    if (plan.actions[i] == FileAction::kPutBack) total += 2 * record.files[i].before.size;
  ProgressWindow window = OpenProgressWindow("Putting the host files back!", total);
  const int runDirectory = OpenRunDirectoryInUse();
  for (size_t i = 0; i < record.files.size(); ++i) {
    if (plan.actions[i] == FileAction::kPutBack) CheckCopy(runDirectory, i, record.files[i], window);
    if (plan.actions[i] == FileAction::kPutBack) CheckPlainOrNothing(Temporary(record.files[i]));
    if (plan.actions[i] == FileAction::kRemove) CheckPlainOrNothing(record.files[i].path);
  }
  if (record.state == RunState::kFinished) {
    record.state = RunState::kUndoing;
    WriteRunRecord(record);
  }
  for (size_t i = 0; i < record.files.size(); ++i) {
    if (plan.actions[i] == FileAction::kPutBack) PutBack(runDirectory, i, record.files[i], window);
    if (plan.actions[i] == FileAction::kRemove) Remove(record.files[i]);
  }
  CloseRunDirectory(runDirectory);
  if (plan.cutLogEntry) CutLogEntry(record.log);
  CloseProgressWindow(window);
}

}  // namespace runs

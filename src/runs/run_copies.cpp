#include "runs/run_copies.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "filedb/file_database.h"
#include "filedb/lock_retry.h"
#include "filedb/way_out.h"
#include "host/action_log.h"
#include "host/area_table.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "platform/clock.h"
#include "platform/content_hash.h"
#include "platform/dos_error.h"
#include "platform/error_report.h"
#include "platform/failure_reason.h"
#include "platform/failures.h"
#include "platform/file_ownership.h"
#include "platform/os_directory.h"
#include "platform/os_directory_handle.h"
#include "platform/os_file.h"
#include "ui/text.h"
#include "runs/file_state.h"
#include "runs/file_steps.h"
#include "runs/hashed_copy.h"
#include "runs/progress_window.h"
#include "runs/restore.h"
#include "runs/restore_report.h"
#include "runs/run_directory.h"
#include "runs/run_files.h"

namespace runs {

namespace {

constexpr unsigned kPrivateFileMode = 0600;
constexpr int64_t kRecordAllowance = 1 << 20;  // the record and the directory's own blocks

RunRecord thisRun;  // the record of the run in progress

struct OpenCopy {
  std::string path;
  int handle;
};

std::optional<int64_t> SizeIfThere(const std::string& path) {
  int handle = -1;
  if (!OpenToReadIfThere(path, handle)) return std::nullopt;
  int64_t size = 0;
  CheckStep(platform::OsFileSize(handle, size), "size of " + path);
  CheckStep(platform::OsClose(handle), "closing " + path);
  return size;
}

int64_t SizeOf(const std::string& path) { return SizeIfThere(path).value_or(0); }

// What the last run's copies take, all of it given back when they go.
int64_t LastRunsCopies() {
  const int directory = OpenRunDirectory();
  if (directory < 0) return 0;
  std::vector<std::string> names;
  CheckStep(platform::OsListDirectoryAt(directory, RunDirectory(), names), "listing " + RunDirectory());
  int64_t bytes = 0;
  for (const std::string& name : names) {
    int64_t size = 0;
    CheckStep(platform::OsPlainFileSizeAt(directory, name, size), "status of " + RunDirectory() + name);
    bytes += size;
  }
  CloseRunDirectory(directory);
  return bytes;
}

// The path the record keeps for `hostPath` (record_check.h); one that cannot
// be resolved is a fatal report, before anything is written.
std::string RecordedPath(const std::string& hostPath) {
  std::string canonical;
  if (int error = platform::OsCanonicalPath(hostPath, canonical))
    platform::ReportError("Error finding the real path of: " + hostPath, true, platform::FailureReason(error, hostPath));
  return canonical;
}

int64_t FreeBytes() {
  int64_t bytes = 0;
  CheckStep(platform::OsFreeSpace(host::programValues.homeDir.empty() ? "." : host::programValues.homeDir, bytes),
            "free space of " + host::programValues.homeDir);
  return bytes;
}

std::string Megabytes(int64_t bytes) {
  char text[32];
  if (bytes < 1000000) {
    std::snprintf(text, sizeof text, "%lld KB", static_cast<long long>((bytes + 999) / 1000));
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

// A fatal report: it does not return.
void ReportNoRoom(int64_t needed, int64_t available) {
  platform::ReportError("Not enough disk space for the copies of this run", true,
                        "Needed " + Megabytes(needed) + ", free " + Megabytes(available) + ": nothing was changed");
}

std::vector<RecordedArea> AreasOfTheRun() {
  std::vector<RecordedArea> areas;
  const std::vector<int> newNumbers = host::NewAreaNumbers(host::areaTable);
  for (const host::AreaNode* node = host::areaTable.head; node; node = node->next)
    areas.push_back({node->oldNumber, newNumbers[node->oldNumber], node->deleted, node->cleared});
  return areas;
}

// Copies `file.path` to `copyPath` and sets what the record keeps of it
// before the run: the state of the copy as written (so the hash is of exactly
// the bytes a restore puts back) and the file's ownership. The copy is left
// open in `copies`, to be committed with the rest. False when the copy's
// disk has no room.
bool CopyFile(RecordedFile& file, int runDirectory, size_t index, std::vector<OpenCopy>& copies,
              ProgressWindow& window) {
  int source = -1;
  if (!OpenToReadIfThere(file.path, source)) return true;
  ShowFile(window, FileName(file.path));
  CheckStep(platform::OsGetOwnership(source, file.ownership), "status of " + file.path);
  OpenCopy copy{CopyPath(index, file.path), -1};
  CheckStep(platform::OsCreateNewAt(runDirectory, CopyName(index, file.path), copy.path, kPrivateFileMode, copy.handle),
            "creating " + copy.path);
  copies.push_back(copy);
  bool whole = true;
  file.before = CopyWithHash(source, copy.handle, copy.path, window, whole);
  CheckStep(platform::OsClose(source), "closing " + file.path);
  FinishFile(window, file.before.size);
  return whole;
}

// Every copy committed to disk (rule 2 of run_directory.h) and closed.
void CommitAndClose(std::vector<OpenCopy>& copies, bool commit) {
  for (OpenCopy& copy : copies) {
    if (commit) CheckStep(platform::OsCommit(copy.handle), "committing " + copy.path);
    CheckStep(platform::OsClose(copy.handle), "closing " + copy.path);
  }
  copies.clear();
}

// On a shared host, the exclusive lock for the copies of ALLFILES, taken
// before anything is written (the last run's copies are still there); when
// another station keeps it through the retries, or the operator gives the
// run up meanwhile, the run stops here with nothing changed.
void LockForTheCopies() {
  filedb::LockFileDatabase();
  if (filedb::fileDbLocked) return;
  const std::string reason = filedb::WayOutTaken() != filedb::WayOut::kNone
                                 ? filedb::WayOutReason()
                                 : "it stayed locked through " + std::to_string(filedb::kMaxLockRetries) + " retries";
  platform::ReportError("ALLFILES is locked by another station: nothing was changed", true, "Reason: " + reason);
}

// Copies every file, ALLFILES' first, under the lock taken for them on a
// shared host, which goes before the host files are copied; false when the
// disk filled up part way.
bool CopyEveryFile(RunRecord& record, int64_t needed) {
  ProgressWindow window = OpenProgressWindow("Saving copies of the host files!", needed);
  const int runDirectory = OpenRunDirectoryInUse();
  std::vector<OpenCopy> copies;
  bool whole = true;
  for (size_t index = 0; whole && index < record.files.size(); ++index) {
    RecordedFile& file = record.files[index];
    if (file.role == FileRole::kHost) filedb::UnlockFileDatabase();
    whole = CopyFile(file, runDirectory, index, copies, window);
  }
  filedb::UnlockFileDatabase();
  CommitAndClose(copies, whole);
  CloseRunDirectory(runDirectory);
  CloseProgressWindow(window);
  return whole;
}

}  // namespace

void SaveRunCopies() {
  RunRecord record;
  record.state = RunState::kRunning;
  record.started = platform::CurrentDateTime();
  record.shared = host::MultiUser();
  record.areas = AreasOfTheRun();
  int64_t needed = kRecordAllowance;
  for (const RunFile& file : FilesOfARun()) {
    record.files.push_back({file.role, {}, {}, std::nullopt, RecordedPath(file.path)});
    needed += SizeOf(file.path);
  }
  record.log.path = RecordedPath(host::ActionLogPath());
  record.log.lengthBefore = SizeIfThere(record.log.path);

  const int64_t available = FreeBytes() + LastRunsCopies();
  if (needed > available) ReportNoRoom(needed, available);
  if (record.shared) LockForTheCopies();
  RemoveRunDirectory();
  MakeRunDirectory();
  if (!CopyEveryFile(record, needed)) {
    RemoveRunDirectory();
    ReportNoRoom(needed, FreeBytes());
  }
  WriteRunRecord(record);
  thisRun = std::move(record);
}

void NoteFileDatabaseLeft() {
  for (RecordedFile& file : thisRun.files)
    if (file.role != FileRole::kHost) file.after = CurrentState(file.path);
  WriteRunRecord(thisRun);
}

StoppedRun PutBackStoppedRun() {
  NoteFileDatabaseLeft();
  const RestorePlan plan = PlanRestore(thisRun);
  CarryOutRestore(thisRun, plan);
  if (plan.databaseLeft == DatabaseLeft::kNo) RemoveRunDirectory();
  return {TouchedNames(thisRun, plan), DatabaseLeftText(plan)};
}

void NoteActionLogEntry(const std::string& entry) {
  const std::vector<uint8_t> bytes(entry.begin(), entry.end());
  thisRun.log.entry = LogEntry{SizeOf(thisRun.log.path), static_cast<int64_t>(bytes.size()), platform::HashOfBytes(bytes)};
  WriteRunRecord(thisRun);
}

void FinishRunRecord() {
  for (RecordedFile& file : thisRun.files)
    if (!file.after) file.after = CurrentState(file.path);
  thisRun.state = RunState::kFinished;
  WriteRunRecord(thisRun);
}

}  // namespace runs

/*
 * Turns a RunRecord into bytes on disk and back, and tears the run directory down again. Encoding
 * and checking the text is left to run_record.cpp, and the paths come from run_files.cpp; the code
 * here adds the file handling and the order of syncs. A caller makes the directory before the
 * first write, and each later write replaces the whole record, so a reader finds one complete
 * version.
 */
#include "undo/run_directory.h"

#include <vector>

#include "platform/dos_error.h"
#include "platform/error_report.h"
#include "platform/failure_reason.h"
#include "platform/failures.h"
#include "platform/os_directory.h"
#include "platform/os_file.h"
#include "undo/file_steps.h"
#include "undo/run_files.h"

namespace undo {

namespace {

constexpr int64_t kLargestRecord = 16 << 20;  // far above any real one: a larger file is no record
constexpr unsigned kPrivateDirectoryMode = 0700;
constexpr unsigned kPrivateFileMode = 0600;

// In the same directory as RUN.TXT, so the rename in WriteRunRecord stays within one file system.
std::string NewRecordPath() { return RunDirectory() + "RUN.NEW"; }

// The run directory's own host path, without its separator at the end.
std::string DirectoryItself() {
  // Dropping one character is right only because RunDirectory ends in a single separator.
  std::string directory = RunDirectory();
  directory.pop_back();
  return directory;
}

// A fatal report: nothing is put back or overwritten while the record is
// there, so the operator has to look at it.
void ReportDamage(const std::string& path, const std::string& problem) {
  platform::ReportError("Damaged run record: " + path, true, "Reason: " + problem);
}

std::string ReadWholeFile(int handle, const std::string& path) {
  int64_t size = 0;
  CheckStep(platform::OsFileSize(handle, size), "size of " + path);
  // Checked before the buffer is allocated, so a huge file is reported without first taking that
  // much memory.
  if (size > kLargestRecord) ReportDamage(path, "it is larger than any run record");
  std::string text(static_cast<size_t>(size), '\0');
  size_t got = 0;
  CheckStep(platform::OsRead(handle, 0, text.data(), text.size(), got), "reading " + path);
  // The file can shrink between the size query and the read; the unread rest would stay as zero
  // bytes.
  if (got != text.size()) platform::RaiseFault(platform::kFaultShortRead, "short read of " + path);
  return text;
}

}  // namespace

bool ReadRunRecord(RunRecord& record) {
  const std::string path = RunRecordPath();
  int handle = -1;
  const int error = platform::OsOpen(path, true, handle);
  // Only a missing file counts as "no record"; another open error is fatal, so an unreadable
  // record is not mistaken for none.
  if (NotThere(error)) return false;
  if (error != 0) platform::ReportError("Error opening: " + path, true, platform::FailureReason(error, path));
  const std::string text = ReadWholeFile(handle, path);
  CheckStep(platform::OsClose(handle), "closing " + path);
  std::string problem;
  if (!DecodeRunRecord(text, record, problem)) ReportDamage(path, problem);
  return true;
}

void WriteRunRecord(const RunRecord& record) {
  const std::string path = NewRecordPath();
  const std::string text = EncodeRunRecord(record);
  // A crash between creating RUN.NEW and renaming it leaves the file behind, and this clears it
  // for the new write.
  CheckStep(platform::OsRemoveLeftover(path), "removing " + path);
  int handle = -1;
  CheckStep(platform::OsCreateNew(path, kPrivateFileMode, handle), "creating " + path);
  size_t put = 0;
  CheckStep(platform::OsWrite(handle, 0, text.data(), text.size(), put), "writing " + path);
  // Must come before the rename, or a truncated text would replace a good RUN.TXT.
  if (put != text.size()) platform::RaiseFault(platform::kFaultShortWrite, "short write to " + path);
  CheckStep(platform::OsCommit(handle), "committing " + path);
  CheckStep(platform::OsClose(handle), "closing " + path);
  CheckStep(platform::OsRename(path, RunRecordPath()), "renaming " + path);
  // OsCommitDirectory syncs the directory that holds the path it is given, so passing the record's
  // path syncs the run directory.
  CheckStep(platform::OsCommitDirectory(RunRecordPath()), "syncing " + RunDirectory());
}

void MakeRunDirectory() {
  CheckStep(platform::OsMakeDirectory(DirectoryItself(), kPrivateDirectoryMode), "making " + RunDirectory());
  CheckStep(platform::OsCommitDirectory(DirectoryItself()), "syncing the directory of " + RunDirectory());
}

void RemoveRunDirectory() {
  std::vector<std::string> names;
  const int error = platform::OsListDirectory(DirectoryItself(), names);
  if (NotThere(error)) return;
  CheckStep(error, "listing " + RunDirectory());
  // The names were listed before this removal, so the loop below meets RUN.TXT a second time and
  // relies on OsRemoveLeftover accepting a missing file.
  CheckStep(platform::OsRemoveLeftover(RunRecordPath()), "removing " + RunRecordPath());
  CheckStep(platform::OsCommitDirectory(RunRecordPath()), "syncing " + RunDirectory());
  for (const std::string& name : names) CheckStep(platform::OsRemoveLeftover(RunDirectory() + name), "removing " + RunDirectory() + name);
  CheckStep(platform::OsRemoveDirectory(DirectoryItself()), "removing " + RunDirectory());
  CheckStep(platform::OsCommitDirectory(DirectoryItself()), "syncing the directory of " + RunDirectory());
}

}  // namespace undo

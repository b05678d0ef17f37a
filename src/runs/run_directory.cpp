#include "runs/run_directory.h"

#include <vector>

#include "platform/dos_error.h"
#include "platform/error_report.h"
#include "platform/failure_reason.h"
#include "platform/failures.h"
#include "platform/host_path.h"
#include "platform/os_directory.h"
#include "platform/os_directory_handle.h"
#include "platform/os_file.h"
#include "runs/file_steps.h"
#include "runs/run_files.h"

namespace runs {

namespace {

constexpr int64_t kLargestRecord = 16 << 20;  // far above any real one: a larger file is no record
constexpr unsigned kPrivateDirectoryMode = 0700;
constexpr unsigned kPrivateFileMode = 0600;
constexpr uint32_t kOthersBits = 0077;       // group and other permission bits
constexpr uint32_t kOthersWriteBits = 0022;  // group and other write bits
constexpr char kRecordName[] = "RUN.TXT";
constexpr char kNewRecordName[] = "RUN.NEW";

std::function<void()> beforeRemoval;

std::string NewRecordPath() { return RunDirectory() + kNewRecordName; }

// The run directory's own host path, without its separator at the end.
std::string DirectoryItself() {
  std::string directory = RunDirectory();
  directory.pop_back();
  return directory;
}

// Rule 4: a fatal report; the directory stays as it is.
void ReportNotOwn(const std::string& why) {
  platform::ReportError("The run directory is not Dovetal's own and will not be used: " +
                            platform::ShownPath(RunDirectory()),
                        true, "Reason: " + why + "; remove it by hand");
}

// What of rule 4 `status` breaks, for "it" (the directory) or "its RUN.TXT".
std::string Untrusted(const platform::HandleStatus& status, const std::string& it, bool directory) {
  const uint32_t user = platform::OsEffectiveUser();
  if (directory ? !status.directory : !status.regularFile) return it + " is not a " + (directory ? "directory" : "plain file");
  if (status.owner != user)
    return it + " belongs to user " + std::to_string(status.owner) + ", not to user " + std::to_string(user) +
           " who runs Dovetal";
  if (!directory && status.links != 1) return it + " has " + std::to_string(status.links) + " links";
  if (status.mode & (directory ? kOthersBits : kOthersWriteBits))
    return "others may " + std::string(directory ? "use " : "write ") + it.substr(it.find(' ') + 1) + " (mode " +
           ModeText(status.mode) + ")";
  return {};
}

void CheckTrusted(int handle, const std::string& it, bool directory) {
  platform::HandleStatus status;
  CheckStep(platform::OsHandleStatus(handle, status), "status of " + RunDirectory());
  const std::string why = Untrusted(status, it, directory);
  if (why.empty()) return;
  CheckStep(platform::OsClose(handle), "closing " + RunDirectory());
  ReportNotOwn(why);
}

// A fatal report: nothing is put back or overwritten while the record is
// there, so the operator has to look at it.
void ReportDamage(const std::string& path, const std::string& problem) {
  platform::ReportError("Damaged run record: " + path, true, "Reason: " + problem);
}

std::string ReadWholeFile(int handle, const std::string& path) {
  int64_t size = 0;
  CheckStep(platform::OsFileSize(handle, size), "size of " + path);
  if (size > kLargestRecord) ReportDamage(path, "it is larger than any run record");
  std::string text(static_cast<size_t>(size), '\0');
  size_t got = 0;
  CheckStep(platform::OsRead(handle, 0, text.data(), text.size(), got), "reading " + path);
  if (got != text.size()) platform::RaiseFault(platform::kFaultShortRead, "short read of " + path);
  return text;
}

}  // namespace

int OpenRunDirectory() {
  int directory = -1;
  const int error = platform::OsOpenDirectoryNoLink(RunDirectory(), directory);
  if (NotThere(error)) return -1;
  if (error == platform::kDosAccessDenied)
    ReportNotOwn("it is a symbolic link, not a directory, or not open to user " +
                 std::to_string(platform::OsEffectiveUser()) + " who runs Dovetal");
  CheckStep(error, "opening " + RunDirectory());
  CheckTrusted(directory, "it", true);
  return directory;
}

int OpenRunDirectoryInUse() {
  const int directory = OpenRunDirectory();
  if (directory < 0)
    platform::ReportError("The run directory is gone: " + platform::ShownPath(RunDirectory()), true,
                          "Reason: it was removed or renamed while Dovetal worked in it");
  return directory;
}

void CloseRunDirectory(int directory) { CheckStep(platform::OsClose(directory), "closing " + RunDirectory()); }

bool ReadRunRecord(RunRecord& record) {
  const int directory = OpenRunDirectory();
  if (directory < 0) return false;
  const std::string path = RunRecordPath();
  int handle = -1;
  const int error = platform::OsOpenToReadAt(directory, kRecordName, path, handle);
  if (error == platform::kDosAccessDenied) {
    CloseRunDirectory(directory);
    ReportNotOwn("its RUN.TXT is a symbolic link, not a plain file, or not open to user " +
                 std::to_string(platform::OsEffectiveUser()) + " who runs Dovetal");
  }
  if (NotThere(error)) {
    CloseRunDirectory(directory);
    return false;
  }
  if (error != 0) platform::ReportError("Error opening: " + path, true, platform::FailureReason(error, path));
  CheckTrusted(handle, "its RUN.TXT", false);
  const std::string text = ReadWholeFile(handle, path);
  CheckStep(platform::OsClose(handle), "closing " + path);
  CloseRunDirectory(directory);
  std::string problem;
  if (!DecodeRunRecord(text, record, problem)) ReportDamage(path, problem);
  return true;
}

void WriteRunRecord(const RunRecord& record) {
  const std::string path = NewRecordPath();
  const std::string text = EncodeRunRecord(record);
  const int directory = OpenRunDirectoryInUse();
  CheckStep(platform::OsRemoveLeftoverAt(directory, kNewRecordName, path), "removing " + path);
  int handle = -1;
  CheckStep(platform::OsCreateNewAt(directory, kNewRecordName, path, kPrivateFileMode, handle), "creating " + path);
  size_t put = 0;
  CheckStep(platform::OsWrite(handle, 0, text.data(), text.size(), put), "writing " + path);
  if (put != text.size()) platform::RaiseFault(platform::kFaultShortWrite, "short write to " + path);
  CheckStep(platform::OsCommit(handle), "committing " + path);
  CheckStep(platform::OsClose(handle), "closing " + path);
  CheckStep(platform::OsRenameAt(directory, kNewRecordName, kRecordName, path), "renaming " + path);
  platform::OsKnowHandleAs(directory, RunRecordPath());
  CheckStep(platform::OsCommitOpenDirectory(directory), "syncing " + RunDirectory());
  CloseRunDirectory(directory);
}

void MakeRunDirectory() {
  CheckStep(platform::OsMakeDirectory(DirectoryItself(), kPrivateDirectoryMode), "making " + RunDirectory());
  CheckStep(platform::OsCommitDirectory(DirectoryItself()), "syncing the directory of " + RunDirectory());
}

void RemoveRunDirectory() {
  const int directory = OpenRunDirectory();
  if (directory < 0) return;
  std::vector<std::string> names;
  CheckStep(platform::OsListDirectoryAt(directory, RunDirectory(), names), "listing " + RunDirectory());
  if (beforeRemoval) beforeRemoval();
  CheckStep(platform::OsRemoveLeftoverAt(directory, kRecordName, RunRecordPath()), "removing " + RunRecordPath());
  platform::OsKnowHandleAs(directory, RunRecordPath());
  CheckStep(platform::OsCommitOpenDirectory(directory), "syncing " + RunDirectory());
  for (const std::string& name : names)
    CheckStep(platform::OsRemoveLeftoverAt(directory, name, RunDirectory() + name), "removing " + RunDirectory() + name);
  const int error = platform::OsRemoveOpenDirectory(DirectoryItself(), directory);
  CloseRunDirectory(directory);
  if (error == platform::kDosAccessDenied) ReportNotOwn("another directory or a link was put in its place while Dovetal worked in it");
  CheckStep(error, "removing " + RunDirectory());
  CheckStep(platform::OsCommitDirectory(DirectoryItself()), "syncing the directory of " + RunDirectory());
}

void SetBeforeRunDirectoryRemovalForTesting(std::function<void()> hook) { beforeRemoval = std::move(hook); }

}  // namespace runs

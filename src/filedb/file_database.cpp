#include "filedb/file_database.h"

#include <algorithm>
#include <array>
#include <utility>

#include "filedb/file_keys.h"
#include "filedb/lock_retry.h"
#include "filedb/record_changes.h"
#include "host/host_config.h"
#include "isam/engine.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/error_report.h"
#include "platform/failure_reason.h"
#include "platform/host_path.h"

namespace filedb {

isam::IsamFile* fileDb = nullptr;
bool fileDbOpen = false;
bool fileDbLocked = false;
bool fileDbMissing = false;

std::string FileDatabaseName() { return host::DatabaseDir() + "ALLFILES"; }

std::string NotRegularDatabaseFile(const std::string& name) {
  for (const std::string& file : isam::DatabaseFileNames(name))
    if (platform::SpecialFileExists(file)) return file;
  return {};
}

namespace {

// The reason line of a failed create or open: the engine's status in words
// and the database it concerns; a drive without its setting says so.
std::string OpenFailureReason(const std::string& name) {
  // Tested first, so a name that leads to no host path is reported as such and not by an engine
  // status.
  if (!platform::ResolveHostPath(name).resolved) return platform::FailureReason(platform::kDosPathNotFound, name);
  return "Reason: " + isam::OpenFailureWords(isam::IsamStatus.code) + " (" + platform::ShownPath(name) + ")";
}

// True when the data file is there; false when nothing of the database is.
// Anything else is a database in parts, refused by a fatal report.
bool DataFileThere(const std::string& name) {
  if (std::string file = NotRegularDatabaseFile(name); !file.empty()) platform::ReportNotRegularFile(file);
  const std::array<std::string, 3> files = isam::DatabaseFileNames(name);
  const std::string& dataFile = files[0];
  if (platform::FileExists(dataFile)) return true;
  if (platform::PathEntryExists(dataFile))
    platform::ReportError("ALLFILES.DAT is there but is not a file: the file database is not created over it", true,
                          "Reason: a symbolic link that leads nowhere, a directory or a device (" +
                              platform::ShownPath(dataFile) + ")");
  const std::pair<std::string, const char*> others[] = {{files[1], "ALLFILES.IX"}, {files[2], "ALLFILES.DIA"}};
  for (const auto& [path, shownName] : others)
    if (platform::PathEntryExists(path))
      platform::ReportError(std::string("ALLFILES.DAT is missing but ") + shownName +
                                " is there: the file database is not created over it",
                            true, "Reason: found without its data file (" + platform::ShownPath(path) + ")");
  return false;
}

// A database marked as being changed by an open that never finished, with
// its index there, is what dovetal-check --repair mends: the reason line
// gives the command for this database.
std::string RepairHint(const std::string& name) {
  if (isam::IsamStatus.code != isam::kDatabaseNotUsable || !platform::FileExists(isam::DatabaseFileNames(name)[1]))
    return {};
  return "; dovetal-check --repair --allfiles " + platform::ShownPath(name) + " mends it";
}

void OpenExisting(const std::string& name) {
  OpenRetry(fileDb, name, false, false, host::JournalMode(), host::MultiUser());
  if (!isam::IsamStatus.ok)
    platform::ReportError("Unable to open file database " + std::to_string(isam::IsamStatus.code), true,
                          OpenFailureReason(name) + RepairHint(name));
  fileDbOpen = true;
  fileDbMissing = false;
}

}  // namespace

void OpenFileDatabaseIfThere() {
  const std::string name = FileDatabaseName();
  // A database directory that is not there is reported now, as the open
  // reports it.
  const std::string directory = host::DatabaseDir();
  const bool directoryThere = directory.empty() || platform::DirectoryExists(directory);
  fileDbMissing = directoryThere && !DataFileThere(name);
  if (!fileDbMissing) OpenExisting(name);
}

void OpenFileDatabase() {
  const std::string name = FileDatabaseName();
  if (!DataFileThere(name)) {
    isam::IsamCreate(name, kSectionLength, kFileKeyCount, kFileKeyTable);
    if (!isam::IsamStatus.ok)
      platform::ReportError("Unable to create file database " + std::to_string(isam::IsamStatus.code), true,
                            OpenFailureReason(name));
  }
  OpenExisting(name);
}

void CloseFileDatabase() {
  if (!fileDbOpen) return;
  EndGroupedChanges();
  fileDbOpen = false;
  CloseRetry(fileDb);
  if (!isam::IsamStatus.ok) platform::ReportError("Error closing ALLFILES.DAT", true);
}

bool LockFileDatabase() {
  // Only the call that took the lock gets true and has to release it: with nested callers, the
  // inner one gets false and leaves the lock to the outer.
  if (fileDbLocked) return false;
  // ReleaseLock names this in its message too.
  lockName = "FILE";
  do isam::IsamLock(fileDb);
  while (!RetryDone());
  fileDbLocked = isam::IsamStatus.ok;
  return fileDbLocked;
}

namespace {

// A lock that cannot be released keeps nodes out until the database is
// closed: the operator is told.
void ReleaseLock() {
  do isam::IsamUnlock(fileDb);
  while (!RetryDone());
  if (!isam::IsamStatus.ok)
    platform::ReportError("Unable to unlock file " + lockName, false,
                          "Reason: the engine could not release the lock (status " +
                              std::to_string(isam::IsamStatus.code) + ")");
}

}  // namespace

void UnlockFileDatabase() {
  if (!fileDbLocked) return;
  ReleaseLock();
  fileDbLocked = false;
}

bool ReadLockFileDatabase() {
  // False from here means there is nothing to release, so ReadUnlockFileDatabase must not follow.
  if (fileDbLocked || !isam::IsamIsShared(fileDb)) return false;
  lockName = "FILE";
  do isam::IsamReadLock(fileDb);
  while (!RetryDone());
  return isam::IsamStatus.ok;
}

void ReadUnlockFileDatabase() {
  // The unlock overwrites the global status. Without this copy, a failed read under the lock would
  // look like a success once the unlock had worked.
  const isam::IsamStatusRecord outcome = isam::IsamStatus;
  ReleaseLock();
  isam::IsamStatus = outcome;
}

void OpenRetry(isam::IsamFile*& file, std::string_view name, bool readOnly, bool allReadOnly, bool journalMode,
               bool multiUser) {
  do isam::IsamOpen(file, name, readOnly, allReadOnly, journalMode, multiUser);
  while (!RetryDone());
}

void CloseRetry(isam::IsamFile*& file) {
  do isam::IsamClose(file);
  while (!RetryDone());
}

void FindKeyRetry(int keyNumber, int32_t& dataReference, std::string_view key) {
  do isam::IndexFind(fileDb, keyNumber, dataReference, key);
  while (!RetryDone());
}

// Unlike an exact find, this stops at the first entry at or after the key and hands that entry's
// key back in `key`, so the caller must check that it is still the one wanted.
void SearchKeyRetry(int keyNumber, int32_t& dataReference, std::string& key) {
  do isam::IndexSearch(fileDb, keyNumber, dataReference, key);
  while (!RetryDone());
}

void NextKeyRetry(int keyNumber, int32_t& dataReference, std::string& key) {
  do isam::IndexNext(fileDb, keyNumber, dataReference, key);
  while (!RetryDone());
}

bool GetFileRecord(int32_t dataReference, FileRecord& record) {
  std::array<uint8_t, kStoredRecordRoom> stored{};
  uint16_t length = 0;
  do {
    // The length goes in as the room offered and comes back as the size read, so it is set again
    // for every attempt.
    length = static_cast<uint16_t>(stored.size());
    isam::VarRecordGet(fileDb, dataReference, stored.data(), length);
  } while (!RetryDone());
  if (!isam::IsamStatus.ok) return false;
  // Decoded into a local first, so a damaged record leaves the caller's `record` untouched.
  FileRecord read;
  if (!DecodeStoredRecord(stored.data(), length, read)) {
    platform::ReportError("File record " + std::to_string(dataReference) + " is damaged: " +
                              std::to_string(length) + (length > kMaxFileRecordSize ? " or more" : "") +
                              " bytes stored, " + std::to_string(StoredLength(read)) + " expected",
                          false);
    return false;
  }
  record = read;
  return true;
}

bool LoadFileRecord(int32_t dataReference, FileRecord& record) {
  if (GetFileRecord(dataReference, record)) return true;
  // A damaged record arrives here with the status still ok and has been reported by GetFileRecord,
  // so only an engine failure is left to report.
  if (!isam::IsamStatus.ok)
    platform::ReportError("Unable to load file record" + std::to_string(isam::IsamStatus.code), false);
  return false;
}

bool FindFileRef(std::string_view name, int32_t& dataReference) {
  // False covers both a name that is not there and an engine failure; IsamStatus keeps the code.
  FindKeyRetry(1, dataReference, PackKey(name.substr(0, kFileNameMaxLength), 9));
  return isam::IsamStatus.ok;
}

}  // namespace filedb

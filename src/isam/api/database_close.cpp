#include "isam/api/database_close.h"

#include "isam/calls/call_protocol.h"
#include "isam/calls/lock_operations.h"
#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/page_stack.h"
#include "platform/os_file.h"

namespace isam {

namespace {

// Closes a file of the database; true when it failed. The failure itself is
// summed up by the caller as "a step of closing failed".
bool CloseFailed(EngineFile& file) {
  FileClose(file);
  bool failed = !IsamStatus.ok;
  ResetStatus();
  return failed;
}

// Steps of closing one registered database. Before the files are closed a
// failure leaves it open and usable; after that it is gone in any case.
void CloseDatabase(IsamFile*& file) {
  IsamFile& database = *file;
  NetState* net = database.netState.get();
  if (net != nullptr && (net->locked || net->readLocked)) {
    ReleaseLock(database);
    if (!IsamStatus.ok) return SetFailure(kCloseUnlockFailed);
  }
  if (IsSingleUser(database) && !database.journalMode && !database.readOnly) {
    // Only what this process changed is written back (changed pages and key
    // headers, and the data file's header once a change marked it): a
    // database that no call changed keeps every byte and its modification
    // time.
    if (database.keyCount > 0) {
      FlushPages(database, true);
      if (IsamStatus.ok) FlushKeyHeaders(database);
      if (!IsamStatus.ok) return;
    }
    if (database.modified || database.changeFailed || database.keys[0].headerDirty) {
      WriteKeyHeader(database, 0);  // flag 0, unless a change failed part-way
      if (!IsamStatus.ok) return;
    }
  }
  bool closeFailed = false;
  DetachNetState(database);
  if (database.diaFile.handle >= 0) closeFailed |= CloseFailed(database.diaFile);
  DiscardPages(database);
  if (database.keyCount > 0) closeFailed |= CloseFailed(database.indexFile);
  closeFailed |= CloseFailed(database.dataFile);
  Unregister(file);
  database.signature = 0;
  ReleaseIsamFile(file);
  file = nullptr;
  if (closeFailed) SetFailure(kCloseFailed);
}

}  // namespace

void IsamClose(IsamFile*& file) {
  // A record that is not among the open databases may already be released:
  // it is not looked into.
  if (engineInitialised && file != nullptr && !IsRegistered(file)) {
    ResetStatus();
    SetFailure(kDatabaseNotOpen);
    return;
  }
  EnterCall(file, 0);
  if (IsamStatus.ok) CloseDatabase(file);
  LeaveCall(kNoDatabase);
}

void IsamCloseAll() {
  ResetStatus();
  if (!engineInitialised) return SetFailure(kNotInitialised);
  IsamStatusRecord firstFailure;
  // A database that could not be closed stays registered, in its place.
  for (size_t next = 0; next < openFiles.size();) {
    IsamFile* database = openFiles[next];
    CloseDatabase(database);
    if (database != nullptr) ++next;
    if (!IsamStatus.ok && firstFailure.ok) firstFailure = IsamStatus;
    ResetStatus();
  }
  IsamStatus = firstFailure;
}

void AbandonOpenDatabases() {
  for (IsamFile* file : std::vector<IsamFile*>(openFiles)) {
    DiscardPages(*file);
    for (EngineFile* engineFile : {&file->dataFile, &file->indexFile, &file->diaFile})
      if (engineFile->handle >= 0) platform::OsClose(engineFile->handle);
    Unregister(file);
    ReleaseIsamFile(file);
  }
}

}  // namespace isam

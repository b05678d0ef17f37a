#pragma once
// ALLFILES, the host's file database: opened at start-up (created empty when
// it does not exist), changed by the update pass, closed after it or at the
// end of the program. Every engine call on it is made through the retrying
// forms below, which repeat a call that met another station's lock
// (lock_retry.h); the caller tests IsamStatus afterwards.
#include <cstdint>
#include <string>
#include <string_view>

#include "filedb/file_record.h"
#include "isam/engine.h"

namespace filedb {

constexpr int32_t kSectionLength = 297;  // the record length ALLFILES is created with

extern isam::IsamFile* fileDb;  // the open database
extern bool fileDbOpen;         // set when the open succeeded, cleared by CloseFileDatabase
extern bool fileDbLocked;       // this layer holds the exclusive lock

// DatabaseDir() + "ALLFILES": the base name of the data, index and DIA files.
std::string FileDatabaseName();

// Of the database `name`'s three files, the first that is something other
// than a regular file (a named pipe, a device), which every open refuses;
// empty when there is none.
std::string NotRegularDatabaseFile(const std::string& name);

// Creates ALLFILES when there is no data file, then opens it with the
// journal and multi-user options of MAKEWILD.DAT. A failure is fatal; so is
// a file of ALLFILES that is not a regular file, reported before anything is
// created over it.
void OpenFileDatabase();
// Closes ALLFILES when it is open; a failure is fatal.
void CloseFileDatabase();

// True when this call took the exclusive lock, false when it was held
// already or could not be taken (then fileDbLocked stays clear).
bool LockFileDatabase();
void UnlockFileDatabase();
// On a shared database, the read lock held over several calls, so that no
// node changes the database between them (a key step and the read of its
// record); retried as every call is. True when this call took it; then
// ReadUnlockFileDatabase lets it go, keeping the status of the calls made
// under it.
bool ReadLockFileDatabase();
void ReadUnlockFileDatabase();

void OpenRetry(isam::IsamFile*& file, std::string_view name, bool readOnly, bool allReadOnly, bool journalMode,
               bool multiUser);
void CloseRetry(isam::IsamFile*& file);
void FindKeyRetry(int keyNumber, int32_t& dataReference, std::string_view key);
void SearchKeyRetry(int keyNumber, int32_t& dataReference, std::string& key);
void NextKeyRetry(int keyNumber, int32_t& dataReference, std::string& key);

// Reads the record at the reference. False when it was not read: an engine
// failure (left in IsamStatus), or a stored record that is not a whole file
// record (a tail above 2048 bytes, or a length other than 291 + its tail),
// which is reported here and never copied beyond the record.
bool GetFileRecord(int32_t dataReference, FileRecord& record);
// The same, with an engine failure reported too ("Unable to load file record"
// and its status).
bool LoadFileRecord(int32_t dataReference, FileRecord& record);

// Finds the record named `name` (cut to 12 characters) through key 1.
bool FindFileRef(std::string_view name, int32_t& dataReference);

}  // namespace filedb

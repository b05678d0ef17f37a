#pragma once
// ALLFILES, the host's file database: opened at start-up when it is there,
// created empty only when processing starts (after the operator agreed),
// changed by the update pass, closed after it or at the end of the program.
// Every engine call on it is made through the retrying forms below, which
// repeat a call that met another station's lock (lock_retry.h); the caller
// tests IsamStatus afterwards.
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
// Start-up found nothing of ALLFILES in the database directory: no data file,
// no index, no DIA file. It is left closed until processing creates it.
extern bool fileDbMissing;

// DatabaseDir() + "ALLFILES": the base name of the data, index and DIA files.
std::string FileDatabaseName();

// Of the database `name`'s three files, the first that is something other
// than a regular file (a named pipe, a device), which every open refuses;
// empty when there is none.
std::string NotRegularDatabaseFile(const std::string& name);

// At start-up: opens ALLFILES with the journal and multi-user options of
// MAKEWILD.DAT when its data file is there; when nothing of it is there,
// leaves it closed and sets fileDbMissing, writing nothing. A failure is
// fatal, and so is a database in parts: a data file that is missing while
// its index or DIA file is there, or an ALLFILES.DAT that is not a file (a
// symbolic link that leads nowhere). Nothing is created over them: a
// database directory that is wrong or not mounted yet must not get a new
// ALLFILES while the real one keeps the old numbering.
void OpenFileDatabaseIfThere();
// The same, creating an empty ALLFILES first when nothing of it is there;
// each of its files is made new, never over or through anything at its name.
void OpenFileDatabase();
// Closes ALLFILES when it is open, keeping a group of record changes still
// open first (record_changes.h); a failure is fatal.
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

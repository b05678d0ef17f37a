/*
 * Puts a counting layer between SQLite and its default VFS. Open places the base VFS's file behind
 * a CountedFile and gives SQLite countingMethods; each of those methods finds the base file again
 * through Base and forwards the call, and Sync also adds to `syncs`. CountSqliteSyncs must run
 * before the connections that are to be counted are opened.
 */
#include "support/sqlite_syncs.h"

#include <sqlite3.h>

namespace bench {

namespace {

sqlite3_vfs* baseVfs = nullptr;
sqlite3_vfs countingVfs;
sqlite3_io_methods countingMethods;
long syncs = 0;

// A counted file: the base VFS's own file follows it in the same block.
struct CountedFile {
  // Must stay the first member: SQLite hands back a sqlite3_file pointer, which is cast to
  // CountedFile.
  sqlite3_file file;
  sqlite3_file* base;
};

sqlite3_file* Base(sqlite3_file* file) { return reinterpret_cast<CountedFile*>(file)->base; }
const sqlite3_io_methods& Methods(sqlite3_file* file) { return *Base(file)->pMethods; }

int Close(sqlite3_file* file) { return Methods(file).xClose(Base(file)); }
int Read(sqlite3_file* file, void* bytes, int count, sqlite3_int64 offset) {
  return Methods(file).xRead(Base(file), bytes, count, offset);
}
int Write(sqlite3_file* file, const void* bytes, int count, sqlite3_int64 offset) {
  return Methods(file).xWrite(Base(file), bytes, count, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) { return Methods(file).xTruncate(Base(file), size); }
int Sync(sqlite3_file* file, int flags) {
  // Counted before the call, so a sync that fails counts too.
  ++syncs;
  return Methods(file).xSync(Base(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return Methods(file).xFileSize(Base(file), size); }
int Lock(sqlite3_file* file, int level) { return Methods(file).xLock(Base(file), level); }
int Unlock(sqlite3_file* file, int level) { return Methods(file).xUnlock(Base(file), level); }
int CheckReservedLock(sqlite3_file* file, int* reserved) {
  return Methods(file).xCheckReservedLock(Base(file), reserved);
}
int FileControl(sqlite3_file* file, int operation, void* argument) {
  return Methods(file).xFileControl(Base(file), operation, argument);
}
int SectorSize(sqlite3_file* file) { return Methods(file).xSectorSize(Base(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return Methods(file).xDeviceCharacteristics(Base(file)); }

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  CountedFile* counted = reinterpret_cast<CountedFile*>(file);
  // The base file starts right after this struct, in the room that szOsFile reserves for both.
  counted->base = reinterpret_cast<sqlite3_file*>(counted + 1);
  int result = baseVfs->xOpen(baseVfs, name, counted->base, flags, outFlags);
  // The counting methods go in only when the base file has methods to forward to.
  file->pMethods = result == SQLITE_OK && counted->base->pMethods != nullptr ? &countingMethods : nullptr;
  return result;
}

}  // namespace

// Version 1 of the file methods: no shared memory (no WAL) and no mapping,
// which a rollback journal does not use.
void CountSqliteSyncs() {
  // Looked up before the registration below, after which the default is countingVfs itself. The
  // lookup also initialises SQLite, so EnableSqliteMemoryStatistics has to come earlier.
  baseVfs = sqlite3_vfs_find(nullptr);
  // The copy keeps the base's other entries, such as deleting files and its private data; only the
  // name, file size and xOpen change.
  countingVfs = *baseVfs;
  countingVfs.zName = "dovetal-counting";
  countingVfs.szOsFile = static_cast<int>(sizeof(CountedFile)) + baseVfs->szOsFile;
  countingVfs.xOpen = Open;
  countingMethods = sqlite3_io_methods{1,         Close,      Read,        Write,      Truncate,
                                       Sync,      FileSize,   Lock,        Unlock,     CheckReservedLock,
                                       FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr,
                                       nullptr,   nullptr,    nullptr,     nullptr};
  // SQLite keeps this pointer, which is why countingVfs has static storage; the 1 makes it the
  // default.
  sqlite3_vfs_register(&countingVfs, 1);
  syncs = 0;
}

long SqliteSyncs() { return syncs; }

}  // namespace bench

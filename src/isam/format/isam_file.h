#pragma once
// The record of one open database and the engine-wide list of open ones.
//
// Data file header (the first 21 bytes of record 0 of the .DAT file; the rest
// of record 0 is zero from creation on; little-endian, long = signed 32 bits):
//
// OFFSET | SIZE | DESCRIPTION
// -------+------+-----------------------------------------------------------
//      0 |    4 | freeHead: first record of the deleted-record chain, -1 empty
//      4 |    4 | freeCount: number of deleted records
//      8 |    4 | allocCount: record slots 1..allocCount exist
//     12 |    4 | record length L (record n lies at n * L)
//     16 |    4 | number of keys 0..10 widened to 32 bits; only byte 16 is read
//     20 |    1 | modification flag: 1 while changes of an open are under way
#include <cstdint>
#include <array>
#include <memory>
#include <vector>

#include "isam/format/engine_file.h"
#include "isam/format/key_descriptor.h"
#include "isam/format/net_state.h"

namespace isam {

constexpr uint32_t kDataHeaderSize = 21;
constexpr uint32_t kModificationFlagOffset = 20;
constexpr int32_t kMinRecordLength = 21;
constexpr uint32_t kOpenSignature = 0x4D415349;  // set while the database is open

struct DataHeader {
  int32_t freeHead = -1;
  int32_t freeCount = 0;
  int32_t allocCount = 0;
  int32_t recordLength = 0;
  int32_t keyCount = 0;
  uint8_t modificationFlag = 0;
};

// What the engine knows of a journal-mode database's journal (journal.h).
struct JournalState {
  bool holdsRecords = false;  // records stand behind the placeholder byte
  bool unflushed = false;     // the DIA file changed since it was last forced to disk
  // The change under way has allocated a page of its key; `takenLink` is the
  // free-chain head right after that allocation took its page from the chain,
  // or -2 when it appended the page.
  bool pageAllocated = false;
  int32_t takenLink = -2;
  // A change group (change_group.h): the changes from its start to its end
  // are one journaled change. `covered` holds the slots whose state at the
  // group's start the journal can already restore, or that the group
  // appended: key << 32 | slot number, key 0 the data file's records.
  bool grouped = false;
  std::vector<uint64_t> covered;
  uint16_t headersJournaled = 0;  // bit k: key k's header record is in the journal
  std::array<std::array<uint8_t, 26>, 11> startImages{};  // each header as the group found it
  // The before-images of records in use that the group overwrote (record
  // number and L bytes each): the journal's records cannot carry them, so
  // they stand behind the playback's end mark (journal.h).
  std::vector<uint8_t> overwritten;
  // A trailer stands on disk behind the records, and whether `overwritten`
  // holds entries it lacks (written before the journal is forced, G5).
  bool trailerOnDisk = false;
  bool trailerOwed = false;
  // The group's journal records not written yet (G9): they belong at
  // `unwrittenAt` in the DIA file, whose position stands behind them.
  std::vector<uint8_t> unwritten;
  int64_t unwrittenAt = 0;
  // The data file's records the group wrote, held in memory until its end
  // (journal_group.h, G8): record number and L bytes each; `overwrite` marks
  // a record in use that the group overwrote.
  struct HeldRecord {
    int32_t number = 0;
    bool overwrite = false;
    std::vector<uint8_t> bytes;
  };
  std::vector<HeldRecord> held;
};

struct IsamFile {
  uint32_t signature = 0;
  EngineFile dataFile;
  EngineFile indexFile;  // closed when there are no keys
  EngineFile diaFile;    // closed unless kept open
  int8_t keyCount = 0;
  int32_t slotSize = 0;   // sum of the keys' page lengths
  int32_t slotCount = 0;  // index slots beyond slot 0
  // Entry 0 describes the data file, entries 1..keyCount the keys. Sized once
  // when the file is made, so descriptor addresses stay put while it is open.
  std::vector<KeyDescriptor> keys;
  bool modified = false;
  // The current call has changed something of this database: a page made
  // dirty, a page or record released, a record slot written into. Cleared as
  // each call starts. Writing back pages and headers does not count: what
  // they hold stays in memory and is written again.
  bool changedInCall = false;
  // A change failed part-way outside journal mode: pages, headers or records
  // may be half changed and nothing can undo them, so the close leaves the
  // modification flag 1 and the next open refuses the database (10010). A
  // call that failed before changing anything leaves it alone.
  bool changeFailed = false;
  bool readOnly = false;
  bool journalMode = false;
  JournalState journal;
  std::unique_ptr<NetState> netState;  // present exactly for a multi-user open
};

// True when the database has no multi-user information or runs under the
// single-user network kind: then it flushes and writes back on its own.
bool IsSingleUser(const IsamFile& file);

// The open databases in the order they were opened.
extern std::vector<IsamFile*> openFiles;
bool IsRegistered(const IsamFile* file);
bool Register(IsamFile* file);  // false: no memory for the entry
void Unregister(IsamFile* file);

// Records charged to the notional heap; nullptr / false when it has no room.
IsamFile* NewIsamFile();
bool MakeDescriptorTable(IsamFile& file, int keyCount);  // entries 0..keyCount
bool AttachNetState(IsamFile& file);
void DetachNetState(IsamFile& file);
// Frees the record with its descriptor table and multi-user information.
void ReleaseIsamFile(IsamFile* file);

}  // namespace isam

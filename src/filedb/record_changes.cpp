#include "filedb/record_changes.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/upper_case.h"
#include "isam/engine.h"
#include "platform/error_report.h"

namespace filedb {

namespace {

constexpr size_t kKeywordKeyLength = 8;
// The most file records whose changes are one journaled change.
constexpr size_t kRecordsPerGroup = 16;

// One record's change as the caller asked for it, to be made again.
struct AskedChange {
  enum Kind : uint8_t { removal, update } kind = removal;
  FileRecord record;
  std::string oldName;
};

// Grouped changes (single-user journal mode, between BeginGroupedChanges and
// EndGroupedChanges): the records of the open group and the reports their
// changes made, which come out once the group is kept. A group that is
// played back instead is made again one record per change, so a failure
// affects only its own record, with its reports as they would be alone.
struct RecordGroup {
  bool asked = false;  // between BeginGroupedChanges and EndGroupedChanges
  bool open = false;   // an engine change group is open for the records below
  bool failed = false;  // a step of the record just changed failed: the group is played back
  // A record's change is under way; still set when the program's end cut it
  // short, and then the group is played back, not kept.
  bool changing = false;
  std::vector<AskedChange> changes;
  std::vector<std::string> heldReports;
};
RecordGroup recordGroup;

void Report(const std::string& message) {
  if (recordGroup.open)
    recordGroup.heldReports.push_back(message);
  else
    platform::ReportError(message, false);
}

bool DeleteEntry(int keyNumber, int32_t dataReference, const std::string& key) {
  isam::IndexDelete(fileDb, keyNumber, dataReference, key);
  if (!isam::IsamStatus.ok) Report("Unable to delete file key #" + std::to_string(keyNumber));
  return isam::IsamStatus.ok || isam::IsamStatus.code == isam::kEntryNotFound;  // a missing entry changed nothing
}

bool AddEntry(int keyNumber, int32_t dataReference, const std::string& key) {
  isam::IndexAdd(fileDb, keyNumber, dataReference, key);
  if (!isam::IsamStatus.ok) Report("Unable to add file key #" + std::to_string(keyNumber));
  return isam::IsamStatus.ok || isam::IsamStatus.code == isam::kDuplicateKey;  // nor did an entry already there
}

// In journal mode a failed call has played the whole change back: the
// change stops there.
bool StopsAt(bool all) { return !all && fileDb->journalMode; }

// Deletes (DeleteEntry) or adds (AddEntry) every entry of `entries` that
// `other` does not have; false when a step failed (a deletion that found no
// entry, an addition that found the entry there, changed nothing).
using EntryStep = bool (*)(int keyNumber, int32_t dataReference, const std::string& key);
bool EntriesNotIn(EntryStep step, const RecordEntries& entries, const RecordEntries& other, int32_t dataReference) {
  bool all = true;
  for (int i = 0; i < entries.count && !StopsAt(all); ++i) {
    const KeyEntry& entry = entries.entries[i];
    if (!other.Has(entry)) all = step(entry.keyNumber, dataReference, entry.key) && all;
  }
  return all;
}

// A file record's change as one journaled change (isam/records/change_group.h).
// In journal mode the first failed step has played the whole change back,
// and the change stops there; otherwise every step is made, as far as it
// goes, and a failure is only reported. The end of the change keeps it, or
// plays it back when a step failed. A record that joins an open group of
// several leaves its start and end to the group and tells it of a failure.
struct RecordChangeGroup {
  bool journaled = fileDb->journalMode;
  bool joined = recordGroup.open;
  bool failed = false;
  bool begun = joined;
  RecordChangeGroup() {
    if (joined) return;
    isam::IsamBeginChange(fileDb);
    begun = isam::IsamStatus.ok;
    if (!begun) Report("Unable to begin the change of the file record");
  }
  ~RecordChangeGroup() {
    if (joined) recordGroup.failed = failed;
    if (!begun || joined) return;
    isam::IsamEndChange(fileDb, !failed);
    if (!isam::IsamStatus.ok) Report("Unable to complete the change of the file record");
  }
  RecordChangeGroup(const RecordChangeGroup&) = delete;
  RecordChangeGroup& operator=(const RecordChangeGroup&) = delete;
  bool Ok() const { return begun; }
  void Step(bool succeeded) { failed = failed || !succeeded; }
  bool GoOn() const { return !(journaled && failed); }
};

// The record the update pass read just before asking for its change, at
// its reference; on a database not in shared use nothing can have changed
// it since.
struct JustRead {
  bool held = false;
  int32_t dataReference = 0;
  FileRecord record;
};
JustRead justRead;

// The stored record at `dataReference`: the one just read when it is the
// one (it serves one change), or read now.
bool StoredRecord(int32_t dataReference, FileRecord& stored) {
  if (std::exchange(justRead.held, false) && justRead.dataReference == dataReference && !isam::IsamIsShared(fileDb)) {
    stored = justRead.record;
    return true;
  }
  return LoadFileRecord(dataReference, stored);
}

bool DeleteLocked(FileRecord& record) {
  int32_t dataReference = 0;
  FindKeyRetry(1, dataReference, FileKey(record, 1));
  if (!isam::IsamStatus.ok) return false;
  FileRecord stored;
  if (!StoredRecord(dataReference, stored)) return false;
  record = stored;
  RecordChangeGroup group;
  if (!group.Ok()) return true;
  group.Step(EntriesNotIn(DeleteEntry, RecordEntriesOf(record), RecordEntries{}, dataReference));
  if (group.GoOn()) {
    isam::VarRecordDelete(fileDb, dataReference);
    if (!isam::IsamStatus.ok) Report("Unable to delete file record");
    group.Step(isam::IsamStatus.ok);
  }
  return true;
}

bool UpdateLocked(FileRecord& record, std::string_view oldName) {
  const std::string old = UpperCaseFileName(oldName.substr(0, kFileNameMaxLength));
  SetFileName(record, UpperCaseFileName(FileName(record)));
  int32_t dataReference = 0;
  if (old != FileName(record) && FindFileRef(FileName(record), dataReference)) return false;
  if (!FindFileRef(old, dataReference)) return false;
  NormalizeKeywords(record);
  FileRecord stored;
  if (!StoredRecord(dataReference, stored)) return false;
  const RecordEntries storedEntries = RecordEntriesOf(stored), newEntries = RecordEntriesOf(record);
  RecordChangeGroup group;
  if (!group.Ok()) return true;
  // The record itself is written last: in journal mode the one step whose
  // undoing the journal's records cannot carry (isam/pager/journal_group.h).
  group.Step(EntriesNotIn(DeleteEntry, storedEntries, newEntries, dataReference));
  if (group.GoOn()) group.Step(EntriesNotIn(AddEntry, newEntries, storedEntries, dataReference));
  if (!group.GoOn()) return true;
  isam::VarRecordPut(fileDb, dataReference, record.bytes.data(), static_cast<uint16_t>(StoredLength(record)));
  if (isam::IsamStatus.ok) return true;
  Report("Unable to update file record");
  group.Step(false);
  // In journal mode the group puts everything back. Otherwise the stored
  // record stands: the index takes back the entries it had, so that it does
  // not describe a record that was never written.
  if (!group.journaled) {
    EntriesNotIn(DeleteEntry, newEntries, storedEntries, dataReference);
    EntriesNotIn(AddEntry, storedEntries, newEntries, dataReference);
  }
  return true;
}

bool ChangeLocked(const AskedChange& asked, FileRecord& record) {
  return asked.kind == AskedChange::removal ? DeleteLocked(record) : UpdateLocked(record, asked.oldName);
}

bool ChangeAlone(const AskedChange& asked, FileRecord& record) {
  bool tookLock = LockFileDatabase();
  if (!fileDbLocked) return false;
  bool found = ChangeLocked(asked, record);
  if (tookLock) UnlockFileDatabase();
  return found;
}

// On a shared database only changes made under an exclusive lock the caller
// holds (the update pass's batch) are grouped: the group is kept before that
// lock is let go (KeepGroupedChanges). A change that takes the lock itself is
// alone.
bool Groupable() {
  return recordGroup.asked && fileDb->journalMode && (!isam::IsamIsShared(fileDb) || fileDbLocked);
}

// Single-user, a group is kept after kRecordsPerGroup records; shared, when
// its holder lets the lock go. Either way when its journal is full.
bool GroupFull() {
  if (!isam::IsamChangeGroupHasRoom(fileDb)) return true;
  return !isam::IsamIsShared(fileDb) && recordGroup.changes.size() >= kRecordsPerGroup;
}

void OpenGroup() {
  isam::IsamBeginChange(fileDb);
  recordGroup.open = isam::IsamStatus.ok;
}

// The group is played back, or was: its records' changes are made again,
// each alone, with their reports.
void MakeGroupAgainAlone() {
  std::vector<AskedChange> changes = std::exchange(recordGroup.changes, {});
  recordGroup.heldReports.clear();
  recordGroup.open = false;
  for (const AskedChange& asked : changes) {
    FileRecord record = asked.record;
    ChangeAlone(asked, record);
  }
}

void KeepGroup() {
  if (!recordGroup.open) return;
  if (std::exchange(recordGroup.changing, false)) {
    isam::IsamEndChange(fileDb, false);
    recordGroup.open = false;
    recordGroup.changes.clear();
    recordGroup.heldReports.clear();
    return;
  }
  isam::IsamEndChange(fileDb, true);
  if (!isam::IsamStatus.ok) return MakeGroupAgainAlone();
  recordGroup.open = false;
  recordGroup.changes.clear();
  for (const std::string& message : std::exchange(recordGroup.heldReports, {})) platform::ReportError(message, false);
}

// The record joins the open group (one is opened for it when none is); the
// group is kept once it holds kRecordsPerGroup records or has no room for
// another. A failed step has played the whole group back: its earlier
// records are made again, each alone, and this one is left as it was, with
// the reports its change made, as when it fails alone.
bool Change(const AskedChange& asked, FileRecord& record) {
  if (!Groupable()) return ChangeAlone(asked, record);
  if (!recordGroup.open) OpenGroup();
  if (!recordGroup.open) return ChangeAlone(asked, record);
  recordGroup.failed = false;
  const size_t earlierReports = recordGroup.heldReports.size();
  recordGroup.changing = true;
  bool found = ChangeLocked(asked, record);
  recordGroup.changing = false;
  if (recordGroup.failed) {
    std::vector<std::string> ownReports(recordGroup.heldReports.begin() + static_cast<long>(earlierReports),
                                        recordGroup.heldReports.end());
    isam::IsamEndChange(fileDb, false);
    if (!isam::IsamStatus.ok) ownReports.push_back("Unable to complete the change of the file record");
    MakeGroupAgainAlone();
    for (const std::string& message : ownReports) Report(message);
    return found;
  }
  if (found) recordGroup.changes.push_back(asked);
  if (GroupFull()) KeepGroup();
  return found;
}

}  // namespace

void NoteRecordJustRead(int32_t dataReference, const FileRecord& record) {
  justRead.held = true;
  justRead.dataReference = dataReference;
  justRead.record = record;
}

void ForgetRecordJustRead() { justRead.held = false; }

void BeginGroupedChanges() { recordGroup.asked = true; }

void KeepGroupedChanges() { KeepGroup(); }

void EndGroupedChanges() {
  KeepGroup();
  recordGroup.asked = false;
}

bool DeleteFileRecord(FileRecord& record) { return Change({AskedChange::removal, record, {}}, record); }

bool UpdateFileRecord(FileRecord& record, std::string_view oldName) {
  return Change({AskedChange::update, record, std::string(oldName)}, record);
}

void NormalizeKeywords(FileRecord& record) {
  std::array<std::string, kKeywordSlots> tidied;
  for (int slot = 0; slot < kKeywordSlots; ++slot) tidied[slot] = UpperCase(Trim(Keyword(record, slot)));
  // Of keywords that give the same key, the last one stays.
  for (int slot = 0; slot < kKeywordSlots - 1; ++slot) {
    // Example: "sound", "MUSIC", "Sound" become SOUND, MUSIC, SOUND; the first is dropped and the
    // slots end as MUSIC, SOUND and four empty ones.
    if (tidied[slot].empty()) continue;
    std::string key = PackKey(tidied[slot], kKeywordKeyLength);
    for (int later = slot + 1; later < kKeywordSlots; ++later)
      if (PackKey(tidied[later], kKeywordKeyLength) == key) {
        tidied[slot].clear();
        break;
      }
  }
  int next = 0;
  for (const std::string& keyword : tidied)
    if (!keyword.empty()) SetKeyword(record, next++, keyword);
  // The slots left over still hold their old keywords, which would otherwise remain as repeats of
  // those moved forward.
  for (; next < kKeywordSlots; ++next) SetKeyword(record, next, "");
}

}  // namespace filedb

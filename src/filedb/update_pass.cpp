#include "filedb/update_pass.h"

#include <string>
#include <utility>
#include <vector>

#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/pass_batch.h"
#include "filedb/record_changes.h"
#include "filedb/way_out.h"
#include "host/area_table.h"
#include "host/program_values.h"
#include "host/status_window.h"
#include "isam/engine.h"
#include "ui/key_source.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace filedb {

uint32_t filesRemoved = 0;
uint32_t filesRenumbered = 0;

namespace {

constexpr int kLabelColumn = 7;
constexpr char kMarker = '\x01';

std::function<void()> afterEachRecord;

// What becomes of the records of one old area number.
struct AreaFate {
  enum Kind : uint8_t { unchanged, removed, renumbered } kind = unchanged;
  uint16_t newNumber = 0;
  char letter = ' ';  // D deleted, C cleared
};

// One entry per old area number, from the table as the editor left it: the
// same answer as walking the table from its head for every record.
std::vector<AreaFate> AreaFates() {
  const std::vector<int> newNumbers = host::NewAreaNumbers(host::areaTable);
  std::vector<AreaFate> fates(newNumbers.size());
  std::vector<bool> seen(newNumbers.size(), false);
  for (const host::AreaNode* node = host::areaTable.head; node != nullptr; node = node->next) {
    if (node->oldNumber >= fates.size() || seen[node->oldNumber]) continue;
    seen[node->oldNumber] = true;
    AreaFate& fate = fates[node->oldNumber];
    if (node->deleted || node->cleared) {
      fate.kind = AreaFate::removed;
      fate.letter = node->deleted ? 'D' : 'C';
    } else if (newNumbers[node->oldNumber] != node->oldNumber) {
      fate.kind = AreaFate::renumbered;
      fate.newNumber = static_cast<uint16_t>(newNumbers[node->oldNumber]);
    }
  }
  return fates;
}

void WriteLine(int row, const std::string& text) { ui::WriteAt(kLabelColumn, row, text, ui::kNormalText); }

void ShowProgress(long recordNumber, const FileRecord& record) {
  long percent = ProgressPercent(recordNumber, host::programValues.fileCount);
  std::string text = percent >= 0 ? std::to_string(percent) + "% Done " : std::to_string(recordNumber) + " Done ";
  ui::WriteRightAligned(5, text, ui::kNormalText);
  WriteLine(2, "Scanning: " + ui::PadRight(FileName(record), 12));
}

void ShowRemoval(const FileRecord& record, char letter) {
  std::string text = "Last Pro: " + ui::PadRight(FileName(record), 12) + " (" + kMarker + letter + kMarker + ")";
  ui::WriteMarked(kLabelColumn, 3, text, ui::kNormalText, ui::kNormalMarked, kMarker);
  WriteLine(4, "Old Area: " + ui::PadRight(std::to_string(AreaNumber(record)), 3));
  WriteLine(5, "New Area:    ");
}

void ShowRenumbering(const FileRecord& record, uint16_t newNumber) {
  WriteLine(3, "Last Pro: " + ui::PadRight(FileName(record), 16));
  WriteLine(4, "Old Area: " + ui::PadRight(std::to_string(AreaNumber(record)), 3));
  WriteLine(5, "New Area: " + ui::PadRight(std::to_string(newNumber), 3));
}

// What becomes of the record; nothing for an area number no area has.
AreaFate FateOf(const FileRecord& record, const std::vector<AreaFate>& fates) {
  uint16_t area = AreaNumber(record);
  return area < fates.size() ? fates[area] : AreaFate{};
}

void ChangeRecord(FileRecord& record, const AreaFate& fate) {
  if (fate.kind == AreaFate::removed) {
    ShowRemoval(record, fate.letter);
    if (DeleteFileRecord(record)) ++filesRemoved;
  } else if (fate.kind == AreaFate::renumbered) {
    ShowRenumbering(record, fate.newNumber);
    SetAreaNumber(record, fate.newNumber);
    if (UpdateFileRecord(record, FileName(record))) ++filesRenumbered;
  }
}

// On a shared database the record was read under the exclusive lock of the
// pass's batch (pass_batch.h), or under a read lock when that lock was not
// had: then the record is given up (false) unless `mayLock`, the second try
// after the scan, which takes the lock for it. A node may have changed,
// moved or removed the record since that read: it is read again under the
// lock and its fate decided from what is stored now, so that what the pass
// writes never undoes the node's change. False too when the lock was not had.
bool ProcessRecord(FileRecord& record, const std::vector<AreaFate>& fates, bool mayLock) {
  if (FateOf(record, fates).kind == AreaFate::unchanged) return true;
  if (!isam::IsamIsShared(fileDb) || fileDbLocked) {
    ChangeRecord(record, FateOf(record, fates));
    return true;
  }
  if (!mayLock) return false;
  LockFileDatabase();
  if (!fileDbLocked) return false;
  int32_t dataReference = 0;
  FileRecord stored;
  if (FindFileRef(FileName(record), dataReference) && LoadFileRecord(dataReference, stored))
    ChangeRecord(stored, FateOf(stored, fates));
  UnlockFileDatabase();
  return true;
}

// The second try of the records given up in the scan, once it is over; the
// number still given up.
size_t RetryGivenUp(std::vector<FileRecord>& givenUp, const std::vector<AreaFate>& fates) {
  size_t stillGivenUp = 0;
  for (FileRecord& record : givenUp) {
    if (WayOutTaken() != WayOut::kNone) return givenUp.size();
    WriteLine(2, "Retrying: " + ui::PadRight(FileName(record), 12));
    if (!ProcessRecord(record, fates, true)) ++stillGivenUp;
    ui::ShowScreenSoon();
  }
  return stillGivenUp;
}

// Why a scan that ended with `endCode` (the end of key 1 being
// `normalEnd`) did not reach every record; empty when it did.
std::string EarlyEnd(int16_t endCode, int16_t normalEnd) {
  if (endCode == normalEnd) return {};
  if (isam::IsamErrorClass() == 2)
    return "another station kept the scan out (error " + std::to_string(endCode) + ")";
  return "the scan of ALLFILES ended early with error " + std::to_string(endCode);
}

std::string RecordsGivenUp(size_t count) {
  return std::to_string(count) + (count == 1 ? " file record stayed" : " file records stayed") +
         " locked by another station";
}

}  // namespace

long ProgressPercent(long recordNumber, long total) {
  if (total <= 0) return -1;
  long long rounded = (200LL * recordNumber + total) / (2LL * total);
  return static_cast<long>(rounded > 0 ? rounded - 1 : rounded);
}

void SetAfterEachRecordForTesting(std::function<void()> hook) { afterEachRecord = std::move(hook); }

std::string WalkStartKey() { return PackKey("!.!", 9); }

PassOutcome UpdateFileDatabase() {
  filesRemoved = 0;
  filesRenumbered = 0;
  if (!host::OpenStatusWindow(22, 9, 58, 15, " Update status "))
    return {false, "no memory for the Update status window"};
  ui::ClearWindow();
  WriteLine(3, "Last Pro: ");
  WriteLine(4, "Old Area: ");
  WriteLine(5, "New Area: ");
  const std::vector<AreaFate> fates = AreaFates();

  // On a shared database the steps along key 1, the reads and the changes
  // are made in batches under one exclusive lock (pass_batch.h): a node
  // cannot remove or replace a record between the step and its read, which
  // would make a sound record look unreadable, nor change it before the pass
  // does.
  std::string key = WalkStartKey();
  int32_t dataReference = 0;
  isam::IndexClear(fileDb, 1);
  BeginGroupedChanges();
  PassBatch batch;
  OpenBatch(batch);
  SearchKeyRetry(1, dataReference, key);
  std::string whyNot = isam::IsamStatus.ok ? "" : EarlyEnd(isam::IsamStatus.code, isam::kNoKeyAtOrAfter);
  std::vector<FileRecord> givenUp;
  long visited = 1;
  while (isam::IsamStatus.ok) {
    FileRecord record;
    const bool read = LoadFileRecord(dataReference, record);
    EndBatchStep(batch);
    if (read) {
      ShowProgress(visited, record);
      // Single-user, a change takes the record as read here.
      if (!isam::IsamIsShared(fileDb) && FateOf(record, fates).kind != AreaFate::unchanged)
        NoteRecordJustRead(dataReference, record);
      if (!ProcessRecord(record, fates, false)) givenUp.push_back(record);
      ForgetRecordJustRead();
      ui::ShowScreenSoon();
      if (afterEachRecord) {
        CloseBatch(batch);
        afterEachRecord();
      }
    }
    ++visited;
    if (WayOutTaken() != WayOut::kNone) break;
    AfterBatchRecord(batch);
    NextKeyRetry(1, dataReference, key);
    if (!isam::IsamStatus.ok) whyNot = EarlyEnd(isam::IsamStatus.code, isam::kNoNextKey);
  }
  CloseBatch(batch);
  EndGroupedChanges();
  if (whyNot.empty() && WayOutTaken() == WayOut::kNone && !givenUp.empty())
    if (size_t still = RetryGivenUp(givenUp, fates); still > 0) whyNot = RecordsGivenUp(still);
  if (WayOutTaken() != WayOut::kNone) whyNot = WayOutReason();

  CloseFileDatabase();
  host::CloseStatusWindow();
  host::programValues.fileCount = visited - 1;
  return {whyNot.empty(), whyNot};
}

}  // namespace filedb

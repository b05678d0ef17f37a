#include "isam/records/var_record_rollback.h"

#include <new>

#include "isam/format/status.h"
#include "isam/pager/journal_group.h"
#include "isam/records/records.h"

namespace isam {

namespace {
// In a change group the journal rolls the steps back (change_group.h).
bool Kept(const SectionRollback& rollback) { return rollback.file.journalMode && !InChangeGroup(rollback.file); }
}  // namespace

bool StartSectionRollback(SectionRollback& rollback, uint32_t steps) {
  if (!Kept(rollback)) return true;
  try {
    rollback.steps.reserve(steps);
  } catch (const std::bad_alloc&) {
    SetFailure(kNoMemoryForRecordBuffer);
    return false;
  }
  return true;
}

// The room was reserved: the note cannot fail.
void NoteAddedSection(SectionRollback& rollback, int32_t number, int32_t allocCountBefore) {
  if (!Kept(rollback)) return;
  rollback.steps.push_back({number > allocCountBefore ? SectionRollback::Kind::kAppended : SectionRollback::Kind::kAdded, number, {}});
}

bool NoteOldSection(SectionRollback& rollback, SectionRollback::Kind kind, int32_t number, const uint8_t* bytes) {
  if (!Kept(rollback)) return true;
  try {
    std::vector<uint8_t> copy(bytes, bytes + rollback.file.keys[0].pageLength);
    if (rollback.steps.size() == rollback.steps.capacity()) throw std::bad_alloc();
    rollback.steps.push_back({kind, number, std::move(copy)});
  } catch (const std::bad_alloc&) {
    SetFailure(kNoMemoryForRecordBuffer);
    return false;
  }
  return true;
}

bool StepTookEffect(int16_t rolledBackCode) {
  return !IsamStatus.ok && IsamStatus.code != rolledBackCode && IsamStatus.code != kRollbackFailed;
}

void RollBackSections(SectionRollback& rollback) {
  if (rollback.steps.empty()) return;
  IsamStatusRecord failure = IsamStatus;
  IsamFile* file = &rollback.file;
  for (auto step = rollback.steps.rbegin(); step != rollback.steps.rend(); ++step) {
    switch (step->kind) {
      case SectionRollback::Kind::kAdded: RecordDelete(file, step->number); break;
      case SectionRollback::Kind::kAppended: RecordGiveBack(file, step->number); break;
      case SectionRollback::Kind::kOverwritten: RecordPut(file, step->number, step->bytes.data(), false); break;
      case SectionRollback::Kind::kDeleted: {
        int32_t number = 0;
        RecordAdd(file, number, step->bytes.data());  // takes the chain's head: this section
        if (IsamStatus.ok && number != step->number) SetFailure(kRollbackFailed);
        break;
      }
    }
    if (!IsamStatus.ok) {
      SetFailure(kRollbackFailed);
      return;
    }
  }
  rollback.steps.clear();
  IsamStatus = failure;
}

}  // namespace isam

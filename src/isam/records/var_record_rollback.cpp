#include "isam/records/var_record_undo.h"

#include <new>

#include "isam/format/status.h"
#include "isam/records/records.h"

namespace isam {

bool StartSectionUndo(SectionUndo& undo, uint32_t steps) {
  if (!undo.file.journalMode) return true;
  try {
    undo.steps.reserve(steps);
  } catch (const std::bad_alloc&) {
    SetFailure(kNoMemoryForRecordBuffer);
    return false;
  }
  return true;
}

// The room was reserved: the note cannot fail.
void NoteAddedSection(SectionUndo& undo, int32_t number, int32_t allocCountBefore) {
  if (!undo.file.journalMode) return;
  undo.steps.push_back({number > allocCountBefore ? SectionUndo::Kind::kAppended : SectionUndo::Kind::kAdded, number, {}});
}

bool NoteOldSection(SectionUndo& undo, SectionUndo::Kind kind, int32_t number, const uint8_t* bytes) {
  if (!undo.file.journalMode) return true;
  try {
    std::vector<uint8_t> copy(bytes, bytes + undo.file.keys[0].pageLength);
    if (undo.steps.size() == undo.steps.capacity()) throw std::bad_alloc();
    undo.steps.push_back({kind, number, std::move(copy)});
  } catch (const std::bad_alloc&) {
    SetFailure(kNoMemoryForRecordBuffer);
    return false;
  }
  return true;
}

bool StepTookEffect(int16_t undoneCode) {
  return !IsamStatus.ok && IsamStatus.code != undoneCode && IsamStatus.code != kRollbackFailed;
}

void UndoSections(SectionUndo& undo) {
  if (undo.steps.empty()) return;
  IsamStatusRecord failure = IsamStatus;
  IsamFile* file = &undo.file;
  for (auto step = undo.steps.rbegin(); step != undo.steps.rend(); ++step) {
    switch (step->kind) {
      case SectionUndo::Kind::kAdded: RecordDelete(file, step->number); break;
      case SectionUndo::Kind::kAppended: RecordGiveBack(file, step->number); break;
      case SectionUndo::Kind::kOverwritten: RecordPut(file, step->number, step->bytes.data(), false); break;
      case SectionUndo::Kind::kDeleted: {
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
  undo.steps.clear();
  IsamStatus = failure;
}

}  // namespace isam

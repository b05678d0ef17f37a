#include "isam/records/record_change.h"

#include "isam/calls/call_protocol.h"
#include "isam/format/status.h"
#include "isam/pager/journal_group.h"

namespace isam {

bool BeginRecordChange(RecordChange& change) {
  IsamFile& file = change.file;
  if (InChangeGroup(file)) {
    MarkModified(file);
    if (IsamStatus.ok) JournalGroupHeader(file, 0, change.headerImage);
    return IsamStatus.ok;
  }
  if (file.journalMode) BeginJournaledChange(file);
  if (!IsamStatus.ok) return false;
  MarkModified(file);
  if (!IsamStatus.ok) return false;
  if (file.journalMode) TakeHeaderImage(file, 0, change.headerImage);
  return true;
}

void EndRecordChange(RecordChange& change, int16_t undoneCode) {
  NoteFailedChange(change.file);
  if (change.file.journalMode) EndJournaledChange(change.file, undoneCode);
}

}  // namespace isam

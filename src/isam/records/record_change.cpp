#include "isam/records/record_change.h"

#include "isam/calls/call_protocol.h"
#include "isam/format/status.h"

namespace isam {

bool BeginRecordChange(RecordChange& change) {
  IsamFile& file = change.file;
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

// A writer tells the others what it changed (rule 2 of dialog_area.h).
#include "isam/calls/publish.h"

#include "isam/calls/dialog_area.h"
#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {

// Every header written or still to be written since the exclusive lock was
// taken, with the anything-changed bit.
ChangeSet ChangesMade(const IsamFile& file) {
  ChangeSet changes;
  MarkChanged(changes, file.keyCount + 1);
  for (int header = 0; header <= file.keyCount; ++header)
    if (file.keys[header].headerDirty || file.keys[header].headerWritten) MarkChanged(changes, header);
  return changes;
}

// Changed pages and headers to disk, and the data file's modification flag
// back to 0 (1 still after a change that failed part-way).
void WriteBack(IsamFile& file) {
  FlushPages(file, false);
  if (IsamStatus.ok) FlushKeyHeaders(file);
  if (!IsamStatus.ok) return;
  KeyDescriptor& entry = file.keys[0];
  if (entry.headerDirty || entry.headerWritten) {
    WriteKeyHeader(file, 0);
    if (IsamStatus.ok) entry.headerDirty = 0;
    return;
  }
  const uint8_t flag = DataHeaderOf(file).modificationFlag;
  FileWriteAt(file.dataFile, kModificationFlagOffset, 1, &flag);
}

}  // namespace

// In journal mode every change is on disk when it ends, and the journal has
// taken the area's place while the lock was held: the area is written anew,
// everything changed.
void Publish(IsamFile& file) {
  if (file.readOnly) return;
  ChangeSet changes = EverythingChanged();
  if (file.journalMode) {
    file.keys[0].headerDirty = 0;
  } else {
    if (!file.modified) return;
    changes = ChangesMade(file);
    WriteBack(file);
    if (!IsamStatus.ok) return;
  }
  WriteDialogArea(file, changes);
}

}  // namespace isam

#pragma once
// The run directory on disk (run_files.h): its record written so that a
// crash leaves either the old record or the new one, read distrustfully,
// and the whole directory removed.
//
// Rules that keep a record true:
//  (1) A record is written as RUN.NEW, synced, renamed to RUN.TXT, and the
//      directory synced: once WriteRunRecord returns it is on disk, and a
//      crash before that leaves the record that was there.
//  (2) The copies a record names are synced before the record that names
//      them is written.
//  (3) The record goes first when the directory is removed, so no record
//      ever names a copy that is gone.
//  (4) Nothing in the directory is written or removed through a symbolic
//      link, and the directory itself is never one.
#include "undo/run_record.h"

namespace undo {

// False when there is no record. A record that cannot be read or is damaged
// is a fatal report naming it: nothing is changed while it is there.
bool ReadRunRecord(RunRecord& record);

void WriteRunRecord(const RunRecord& record);

// Makes the run directory (readable by this user alone) and syncs the
// directory that holds it.
void MakeRunDirectory();

// The record, then every copy, then the directory itself. Nothing there is
// fine.
void RemoveRunDirectory();

}  // namespace undo

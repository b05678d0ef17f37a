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
//  (4) The directory is trusted only when, checked on its open descriptor
//      (never through a symbolic link), it is a directory of this process's
//      effective user that nobody else may read, write or enter; the record
//      only when it is a plain file of the same user with one link that
//      nobody else may write. Anything else is not the program's own: it is
//      reported, never used, and left for the operator to remove.
//  (5) Everything inside the directory is created, read, renamed and removed
//      through the descriptor of the directory opened and checked as in (4),
//      never through a path: a directory renamed aside and replaced by
//      another, or by a symbolic link, after it was opened steers nothing.
#include <functional>

#include "runs/run_record.h"

namespace runs {

// The run directory open for work inside it (rules 4 and 5); -1 when there
// is none. One that is not this user's own is a fatal report and is not used.
int OpenRunDirectory();
// The same for the run directory of the run or restore at hand, which must
// be there: one that is gone is a fatal report too.
int OpenRunDirectoryInUse();
void CloseRunDirectory(int directory);

// False when there is no record. A record that cannot be read or is damaged
// is a fatal report naming it, and so is one that is not this user's own
// (rule 4): nothing is changed while it is there.
bool ReadRunRecord(RunRecord& record);

void WriteRunRecord(const RunRecord& record);

// Makes the run directory (readable by this user alone) and syncs the
// directory that holds it.
void MakeRunDirectory();

// The record, then every copy, then the directory itself. Nothing there is
// fine.
void RemoveRunDirectory();

// Test hook: called in RemoveRunDirectory between the listing of the
// directory and the first removal; empty (the default) calls nothing.
void SetBeforeRunDirectoryRemovalForTesting(std::function<void()> hook);

}  // namespace runs

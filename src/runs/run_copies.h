#pragma once
// The copies a processing run keeps of every file it may change, and its
// record, kept up to date as the run goes on. ProcessChanges calls these in
// this order, each exactly where it says:
//
//   SaveRunCopies          after every host file is checked, before the first write
//   NoteFileDatabaseLeft   after the file database pass
//   NoteActionLogEntry     just before the action log entry is appended
//   FinishRunRecord        when every step has run
//
// A run that ends any other way (a fatal report, a run-time fault, a kill or
// a power cut) leaves its record in the state "running", and the next start
// offers to put every file back (recovery.h).
#include <string>

namespace runs {

// Checks that the copies fit (a fatal report with the bytes needed and free
// when they do not, and nothing is written), removes the last run's copies,
// copies every file of the run into the run directory with a progress line
// in a status window, and writes the record: when it returns, the copies and
// the record are on disk. On a shared host ALLFILES is copied under its
// exclusive lock, so no node changes it half way through its copy; that
// lock is taken before anything is written, and when another station keeps
// it (or the run is given up while it is retried, filedb/way_out.h) the run
// stops with the fatal report "ALLFILES is locked by another station:
// nothing was changed".
void SaveRunCopies();

// The run stops before any host file is written (the file database pass
// could not finish, or the run was given up): ALLFILES, as the pass left it
// and closed, is put back from its copy, as a restore after an unfinished
// run puts it back (restore.h), and the copies and the record are removed.
// On a shared host a node that changed ALLFILES meanwhile keeps it from
// being put back (rule 5 of restore.h); the copies and the record then stay
// for the next start.
struct StoppedRun {
  std::string putBack;           // the names of the files put back or removed, joined by ", "
  std::string databaseLeftText;  // why ALLFILES is left as it is; empty when it is not
};
StoppedRun PutBackStoppedRun();

// The state the pass left ALLFILES in: a node that changes it later shows.
void NoteFileDatabaseLeft();

// Where the action log entry of this run (`entry`) is about to go, so that a
// restore after an unfinished run can take exactly that entry out again.
void NoteActionLogEntry(const std::string& entry);

// The state every file was left in; the record says the run finished.
void FinishRunRecord();

}  // namespace runs

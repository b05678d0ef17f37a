#pragma once
// Putting the files of a run back as they were before it, from the run's
// copies: after a run that did not finish, or as an undo of the last
// finished run.
//
// Rules:
//  (1) A file is put back by copying its copy to NAME.RESTORE beside it,
//      which must have the hash the file had before the run as it is
//      written, syncing that, giving it the owner, group and mode the file
//      had, renaming it over the file and syncing the directory. A file that
//      was not there before the run is removed (only ever a plain file).
//  (2) A file already as it was before the run is left alone, so a restore
//      that stopped part way is simply started again and finishes the job.
//  (3) Every copy is checked against its hash before the first file is put
//      back: a damaged copy puts nothing back.
//  (4) An undo puts nothing back unless every file is still as the run left
//      it (or already as before it): a file changed since names itself, and
//      nothing done after the run is lost.
//  (5) On a shared host the nodes may change ALLFILES at any time. Its files
//      are put back, all together, only when its data file and index are
//      still as the run is known to have left them (or as before it); its
//      DIA file, where the nodes keep their dialog as they work, does not
//      count. Otherwise ALLFILES is left as it is and the host files are put
//      back all the same.
//  (6) After an unfinished run, the action log entry it appended is taken
//      out again, but only when it is exactly the run's entry at the log's
//      end; anything else in the log stays.
//  (7) Before the first file is put back, every NAME.RESTORE and every file
//      to remove is checked to be a plain file or not there (and its
//      directory writable): anything else in the way puts nothing back.
//      NAME.RESTORE is created only where nothing is, never through a
//      symbolic link, and the copies are read through the run directory's
//      descriptor (run_directory.h).
#include <string>
#include <vector>

#include "runs/run_record.h"

namespace runs {

enum class FileAction { kLeave, kPutBack, kRemove };

// Why ALLFILES is left as it is (rule 5).
enum class DatabaseLeft {
  kNo,
  kChangedSince,  // it is neither as the run left it nor as before it
  kRunStopped,    // the run stopped while changing it: no state of it is known to be the run's alone
};

struct RestorePlan {
  std::vector<FileState> now;        // each file of the record as it is now
  std::vector<FileAction> actions;   // what the restore does with it
  DatabaseLeft databaseLeft = DatabaseLeft::kNo;
  std::vector<std::string> changedSinceRun;  // an undo's refusal (rule 4): the files' paths
  bool cutLogEntry = false;          // rule 6
  // ALLFILES.DAT is marked as being changed (its modification flag): no
  // program opens it until it is put back.
  bool databaseMarked = false;
};

// Looks at every file of the record now (with a progress window: ALLFILES
// may be large) and decides. For a finished run the plan is an undo.
RestorePlan PlanRestore(const RunRecord& record);

// The paths of the files the plan puts back or removes.
std::vector<std::string> FilesTouched(const RunRecord& record, const RestorePlan& plan);

// Carries the plan out (rules 1, 3 and 7). An undo marks the record
// "undoing" once those checks pass and before the first file is put back, so
// that a restore cut short is offered again at the next start.
// A damaged copy, a full disk or a file that does not read back as its copy
// is a fatal report; the record stays for another try.
void CarryOutRestore(RunRecord& record, const RestorePlan& plan);

}  // namespace runs

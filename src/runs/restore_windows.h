#pragma once
// The windows around a restore: the question before it, the refusal of an
// undo, and the notice when ALLFILES is left as it is. White on red, framed,
// in the middle of the screen. A window that cannot be opened (no memory)
// counts as the answer no; a notice is then dropped.
#include "runs/restore.h"
#include "runs/run_record.h"

namespace runs {

// What the run was, what the plan puts back, and the question: for a run
// that did not finish, whether to put every file back as it was before it;
// for an undo cut short, whether to finish it; for a finished run, whether to
// undo it. True for yes.
bool AskToPutBack(const RunRecord& record, const RestorePlan& plan);

// The files that changed since the run, and that nothing was put back;
// waits for a key.
void ShowUndoRefused(const RunRecord& record, const RestorePlan& plan);

// The host files are back, ALLFILES is not, and why; waits for a key.
void ShowDatabaseLeft(const RestorePlan& plan);

}  // namespace runs

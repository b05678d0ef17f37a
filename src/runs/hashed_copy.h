#pragma once
// A whole-file copy that hashes what it wrote: the copies of a run and the
// files put back from them. Each slice is hashed from the very buffer it was
// written from (or, after a clone, as it is read back from the clone), so
// the hash is of the bytes that landed and every byte is read once.
#include <string>

#include "runs/progress_window.h"
#include "runs/run_record.h"

namespace runs {

// Copies the file open as `from` onto the empty file `to` (its host path
// `toPath`, for messages) and returns the state of what was written; false
// in `whole` when the destination's disk had no room (the state is then
// that of the part written). Other failures are run-time faults. The
// destination still has to be committed.
FileState CopyWithHash(int from, int to, const std::string& toPath, ProgressWindow& window, bool& whole);

}  // namespace runs

#pragma once
// Whether a run record read back may steer a restore. The record's paths are
// absolute and canonical, resolved once when the run started; before a
// restore or an undo each must be one that a run of this host, as it is
// configured now, may change: the files its copies are made from
// (FilesOfARun, needing the host configuration read) with the same role,
// each at most once, and the action log the program writes to. A host file
// carries no set-user-id, set-group-id or sticky bit, so no recorded mode
// may ask for one. Whatever the working directory, or however the home
// directory was spelled, a record passes only on the host it was made on.
//
// A record of an earlier Dovetal that named a file by a relative path is
// refused: where the run's working directory was cannot be told. Its absolute
// paths are read as today's.
#include <string>

#include "runs/run_record.h"

namespace runs {

// Empty when the record may steer a restore; otherwise what is wrong, as a
// sentence that names the path.
std::string RecordProblem(const RunRecord& record);

}  // namespace runs

#pragma once
// A station taking a lock learns what the others changed (rules 3 and 5 of
// dialog_area.h).
#include "isam/format/isam_file.h"

namespace isam {

// Takes the own slot (unless the exclusive lock is held already), refreshes
// from it and clears it; rebuilds when the area is not valid (rule 5).
void Acquire(IsamFile& file, bool exclusive);

}  // namespace isam

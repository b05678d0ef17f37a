#pragma once
// Playing the journal back (record layouts and rules in journal.h).
#include "isam/format/isam_file.h"

namespace isam {

// Puts every page and header the journal holds back in the index and data
// files, checking every record before anything is written.
void RollbackJournal(IsamFile& file);

}  // namespace isam

#pragma once
// A writer tells the others what it changed (rule 2 of dialog_area.h).
#include "isam/format/isam_file.h"

namespace isam {

// Before the exclusive lock is released: writes back and tells the others.
void Publish(IsamFile& file);

}  // namespace isam

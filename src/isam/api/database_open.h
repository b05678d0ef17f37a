#pragma once
// Opening a database: the data file (name + "DAT"), the index file (index
// part + "IX") and the DIA file (data part + "DIA").
#include <string_view>

#include "isam/format/isam_file.h"

namespace isam {

// On success file refers to the new open database; on failure it is unchanged.
void IsamOpen(IsamFile*& file, std::string_view name, bool readOnly, bool allReadOnly, bool journalMode,
              bool multiUser);

}  // namespace isam

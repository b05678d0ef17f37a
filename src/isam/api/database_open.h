#pragma once
// Opening a database: the data file (name + "DAT"), the index file (index
// part + "IX") and the DIA file (data part + "DIA").
#include <string_view>

#include "isam/format/isam_file.h"

namespace isam {

// On success file refers to the new open database; on failure it is unchanged.
void IsamOpen(IsamFile*& file, std::string_view name, bool readOnly, bool allReadOnly, bool journalMode,
              bool multiUser);

// The open of a repair: as IsamOpen without journal mode, but a data file
// marked as being changed (modification flag 1) opens too. The flag stays as
// it is on disk until the repair writes the header back.
void IsamOpenToRepair(IsamFile*& file, std::string_view name, bool readOnly, bool multiUser);

}  // namespace isam

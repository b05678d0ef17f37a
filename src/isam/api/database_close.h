#pragma once
// Closing databases: what changed is written back and the files are closed.
#include "isam/format/isam_file.h"

namespace isam {

// On success (and after a failure of the final closes) file becomes nullptr.
void IsamClose(IsamFile*& file);
void IsamCloseAll();

// For tools and tests that must start afresh after a database could not be
// closed: forgets every open database without writing anything, closing its
// files and emptying its frames. What was changed only in memory is lost.
void AbandonOpenDatabases();

}  // namespace isam

#pragma once
// Reading FILEAREA.DAT (layout in host/host_records.h) into the area table.
namespace host {

// Builds host::areaTable from homeDir + FILEAREA.DAT, one entry per record in
// file order, under the " Reading Data " status window. A file that cannot be
// opened is a fatal report; a trailing partial record is a run-time fault
// found before any entry is made; an empty file gives an empty table. The
// records are read many at a time (one file operation a block) into a table
// sized once for all of them.
void ReadAreaTable();

}  // namespace host

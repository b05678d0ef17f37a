#pragma once
// Writes the demo host's files into a home directory.
#include <cstddef>
#include <string>

namespace demo {

// Writes FILEAREA.DAT, MAKEWILD.DAT (naming `homeDir` as the database and
// NODEINFO.DAT directory), NODEINFO.DAT (counting the file records),
// CONFDESC.DAT, SECLEVEL.DAT and the file database ALLFILES into `homeDir`
// (ending in '/'). Every byte the program does not interpret is non-zero
// filler from a fixed seed, so two runs write the same bytes. A failed write
// is a platform::RunTimeFault (its number the engine status for ALLFILES).
// Returns the number of file records.
size_t WriteDemoHost(const std::string& homeDir);

}  // namespace demo

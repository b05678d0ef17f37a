#pragma once
// Writes the demo host's files into a home directory.
#include <string>

namespace demo {

// Writes FILEAREA.DAT, MAKEWILD.DAT (naming `homeDir` as the database and
// NODEINFO.DAT directory), NODEINFO.DAT, CONFDESC.DAT and SECLEVEL.DAT into
// `homeDir` (ending in '/'). Every byte the program does not interpret is
// non-zero filler from a fixed seed, so two runs write the same bytes.
// A failed write is a platform::RunTimeFault.
void WriteDemoHost(const std::string& homeDir);

}  // namespace demo

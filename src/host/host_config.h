#pragma once
// The host configuration the program reads at start-up: the first record of
// MAKEWILD.DAT (home directory) and of NODEINFO.DAT (the directory named in
// MAKEWILD.DAT). Layouts in host/host_records.h. The records are kept whole so
// that the count updates after processing write back every other byte as read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

// The two directory fields are counted strings whose declared widths the
// host does not publish; they are read no further than the next field the
// program knows (231 after 95, 380 after 231).
constexpr size_t kMakewildDatabaseDirMaxLength = 135;
constexpr size_t kMakewildNodeinfoDirMaxLength = 148;

extern std::vector<uint8_t> makewildRecord;  // kMakewildRecordSize bytes once read
extern std::vector<uint8_t> nodeinfoRecord;  // kNodeinfoRecordSize bytes once read

// Reads MAKEWILD.DAT, then NODEINFO.DAT; sets areaCount and fileCount. A file
// that cannot be opened is a fatal report naming it; a file shorter than one
// record is a run-time fault.
void ReadHostConfig();

// Fields of the MAKEWILD record as read (empty / false before ReadHostConfig).
std::string DatabaseDir();   // the file database is DatabaseDir() + "ALLFILES"
std::string NodeinfoDir();   // NODEINFO.DAT is NodeinfoDir() + "NODEINFO.DAT"
std::string NodeinfoDirIn(std::span<const uint8_t> makewild);  // the same field of a record read now
bool MultiUser();            // the file database is shared between nodes
bool JournalMode();          // the file database keeps a journal

}  // namespace host

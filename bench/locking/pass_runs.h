#pragma once
// The update pass over ALLFILES (every area renumbered: area 60 moves in
// front of area 1) on fresh copies of one host: single-user, and shared with
// 0 and with 4 busy node processes (this program run again with --node).
#include <cstdint>
#include <string>

namespace bench {

bool RunPasses(uint32_t records, const std::string& program);

// A busy node: adds a record and deletes it again, each under the exclusive
// lock, every few milliseconds, until the file "stop" appears in `dir`.
int RunBusyNode(uint16_t station, const std::string& dir);

}  // namespace bench

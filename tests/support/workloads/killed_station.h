#pragma once
// The victim of the kill tests: this test binary run again as station 7,
// which replays the calls logged so far into its model, opens the database
// in journal mode, takes the exclusive lock, says so with a "locked" file
// and makes the stream of calls (call_stream.h), logging each call it
// finished, until it is killed. The database may be reached by another path
// than the log directory (a mount that is lost with the station), the log
// stays where the test can read it.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace isam_test {

constexpr uint16_t kVictimStation = 7;

// Starts the victim on `database` (a path without extension), its log
// logDir + "calls.log" (which must exist) and its output in logDir.
pid_t StartKilledStation(const std::string& database, const std::string& logDir, uint64_t seed);
// Whether the victim says it holds the lock within `timeoutMs`.
bool KilledStationLocked(const std::string& logDir, int timeoutMs);
// What the victim wrote on its standard output and error.
std::string KilledStationOutput(const std::string& logDir);

}  // namespace isam_test

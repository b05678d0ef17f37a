#pragma once
// Stations as processes: this test binary run again as writer and reader
// stations (distinct station numbers) on one database. Each writer takes the
// exclusive lock over and over, adds, changes and deletes keyed
// variable-length records, bumps a commit counter kept in record 1 and logs
// what it committed under that number before it unlocks. Each reader walks
// key 1 under its read lock, checks every record it meets and logs the
// counter it saw with what the walk found.
//
// Afterwards: the counters logged are 0..n-1, each once (no two writers ever
// held the lock together); the merged logs replayed in counter order are a
// serial model whose state after every commit is what each reader walk saw
// (no walk met a half-made change); the database holds the model's final
// state, and the checker finds nothing. Every station ends within its time.
//
// Each station may reach the database by its own path (the same files seen
// through different mounts, as stations on different machines see them);
// the logs stay in a local directory. The stations' choices follow from a
// seed (printed; DOVETAL_SEED gives one), the order in which their locks
// fall does not.
#include <string>
#include <vector>

namespace isam_test {

struct StationWorkload {
  int writers = 4;
  int readers = 2;
  int commitsPerWriter = 250;
  int walksPerReader = 100;
  int stationTimeMs = 90000;  // a station still running then has waited too long
  bool journalMode = false;
};

// Creates the database, runs the stations to their end and checks what they
// did; every fault found fails the calling test. Writer w (from 0) and
// reader r open databases[w % n] and databases[r % n]: paths without
// extension of one and the same database. The engine must be started with
// the file-sharing kind; the database is created and checked through
// databases[0] as the last station number.
void RunStationsAndCheck(const StationWorkload& workload, const std::vector<std::string>& databases,
                         const std::string& logDir);

}  // namespace isam_test

#pragma once
// A host for the benchmarks of shared use in a directory of its own: 60 file
// areas, MAKEWILD.DAT naming the directory as database and NODEINFO.DAT
// directory, and an ALLFILES of generated file records spread over the areas.
#include <cstdint>
#include <string>

namespace bench {

constexpr int kBenchAreas = 60;

// The temporary directory (TMPDIR), ending in '/'.
std::string TemporaryDirectory();

struct BenchHost {
  // A new directory in `parent` (ending in '/').
  explicit BenchHost(const std::string& parent = TemporaryDirectory());
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;
  std::string dir;  // ends in '/'
};

// The host files with `records` file records; false (with a message) on failure.
bool WriteBenchHost(const BenchHost& host, uint32_t records);
// The same host in `to` (a fresh copy of every file), shared or not, in
// journal mode or not.
bool CopyBenchHost(const BenchHost& from, const BenchHost& to, bool shared, bool journal);
// A home directory for the host's nodes (made if missing) whose MAKEWILD.DAT
// names `databaseDir` (ending in '/'), shared: the same database reached
// another way, as from another machine.
bool WriteNodeHome(const std::string& home, const std::string& databaseDir, bool journal);

}  // namespace bench

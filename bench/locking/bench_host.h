#pragma once
// A host for the locking benchmark in a temporary directory: 60 file areas,
// MAKEWILD.DAT naming the directory as database and NODEINFO.DAT directory,
// and an ALLFILES of generated file records spread over the areas.
#include <cstdint>
#include <string>

namespace bench {

constexpr int kBenchAreas = 60;

struct BenchHost {
  BenchHost();
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;
  std::string dir;  // ends in '/'
};

// The host files with `records` file records; false (with a message) on failure.
bool WriteBenchHost(const BenchHost& host, uint32_t records);
// The same host in `to` (a fresh copy of every file), shared or not.
bool CopyBenchHost(const BenchHost& from, const BenchHost& to, bool shared);

}  // namespace bench

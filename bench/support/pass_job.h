#pragma once
// The update pass over ALLFILES (every area renumbered: area 60 moves in
// front of area 1) on a fresh copy of a bench host, as the program makes it:
// single-user, or shared with busy node processes beside it (the benchmark
// program run again as `PROGRAM --node STATION HOME`). The nodes may reach
// the copy another way than the pass does: through another machine's mount
// of the same network volume.
#include <cstdint>
#include <string>
#include <vector>

#include "filedb/file_record.h"
#include "support/bench_host.h"
#include "support/polling_node.h"
#include "support/system_calls.h"

namespace bench {

struct PassJob {
  std::string label;
  std::string where;       // the directory the copy is made in, ending in '/'; empty: the temporary one
  std::string nodesReach;  // the same directory as the nodes reach it; empty: `where`
  bool shared = true;
  int nodes = 0;
  bool journal = false;
  bool polling = false;  // the nodes are polling nodes (polling_node.h), not busy ones
};

struct PassResult {
  bool ok = false;
  double seconds = 0;  // the pass alone
  uint32_t renumbered = 0;
  SystemCalls calls;  // made by the pass
  std::vector<NodeLockWait> nodeWaits;  // of polling nodes
};

// The engine (with the program's page stack) and ALLFILES as the program
// starts them for the host in `dir`.
bool StartAsProgram(const std::string& dir, uint16_t station);

// A node has taken its first lock: the file "ready<station>" in its home.
// The pass starts once every node has said so, as on a host whose nodes
// are at work before the operator starts a run.
void SayNodeReady(const std::string& home, uint16_t station);

PassResult RunPass(const BenchHost& source, const PassJob& job, const std::string& program);

// The record a node adds and deletes again: `fileName` in area 1, without
// keywords or a description tail.
filedb::FileRecord NodeRecord(const std::string& fileName);

// A busy node with its host files in `home`: adds a record and deletes it
// again, each under the exclusive lock, every few milliseconds, until the
// file "stop" appears in `home`.
int RunBusyNode(uint16_t station, const std::string& home);

}  // namespace bench

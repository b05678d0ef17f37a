#pragma once
// A node that follows the locking protocol as the host's own programs do:
// it thinks 50 to 200 ms, then takes the read lock (three times in four, to
// look a record up) or the exclusive lock (to add a record and delete it
// again), each through the engine's own tries (768 ms and 3072 ms in 64 ms
// steps), and notes how long the lock took and whether it timed out. Only
// the locks asked for while the file "pass" is in its home count; they are
// written to "waits<station>" there when "stop" appears.
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// One lock a node asked for while the pass ran.
struct NodeLockWait {
  bool exclusive = false;
  double ms = 0;
  bool timedOut = false;
};

struct NodeWaits {
  uint32_t locks = 0;
  uint32_t timedOut = 0;
  double medianMs = 0;
  double p99Ms = 0;
  double longestMs = 0;
  double longestReadMs = 0;
};

int RunPollingNode(uint16_t station, const std::string& home);

// The waits the nodes of `stations` wrote in `home`, together.
std::vector<NodeLockWait> ReadNodeWaits(const std::string& home, const std::vector<uint16_t>& stations);
NodeWaits SummarizeWaits(const std::vector<NodeLockWait>& waits);

}  // namespace bench

// dovetal-bench-cluster [--repeat R] [RECORDS]: the update pass over RECORDS
// file records (default 100000) on a host whose files are on a network
// volume, beside the same pass in a local directory. Under
// tests/cluster/gluster-pair, which mounts one volume twice as machine A and
// machine B, the pass runs on machine A's mount, shared, with 0 and with 4
// busy node processes that reach the database through machine B's mount;
// elsewhere only the local directory is measured. Each job runs R times (1
// by default) on a fresh copy and the fastest run is shown.
// dovetal-bench-cluster --node STATION HOME is one busy node (internal).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/bench_host.h"
#include "support/pass_job.h"
#include "support/pass_table.h"

namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int Usage() {
  std::fprintf(stderr, "usage: dovetal-bench-cluster [--repeat R] [RECORDS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--node") == 0)
    return bench::RunBusyNode(static_cast<uint16_t>(std::atoi(argv[2])), argv[3]);
  int repeat = 1;
  uint32_t records = 100000;
  for (int arg = 1; arg < argc; ++arg) {
    if (std::strcmp(argv[arg], "--repeat") == 0 && arg + 1 < argc)
      repeat = std::atoi(argv[++arg]);
    else
      records = static_cast<uint32_t>(std::strtoul(argv[arg], nullptr, 10));
  }
  if (records == 0 || repeat < 1) return Usage();

  const std::string machineA = Setting("DOVETAL_MACHINE_A"), machineB = Setting("DOVETAL_MACHINE_B");
  std::vector<bench::PassRow> rows = {{{"local, single-user", "", "", false, 0}, {}},
                                      {{"local, shared", "", "", true, 0}, {}},
                                      {{"local, shared, 4 nodes", "", "", true, 4}, {}}};
  if (machineA.empty() || machineB.empty()) {
    std::printf("no network volume: the passes on it need the mounts of tests/cluster/gluster-pair "
                "(run: tests/cluster/gluster-pair %s); measuring the local directory only\n",
                argv[0]);
  } else {
    std::printf("network volume: the pass on machine A (%s), the nodes on machine B (%s)\n", machineA.c_str(),
                machineB.c_str());
    rows.push_back({{"volume, shared", machineA, machineB, true, 0}, {}});
    rows.push_back({{"volume, shared, 4 nodes", machineA, machineB, true, 4}, {}});
  }
  std::fflush(stdout);

  bench::BenchHost source;
  if (!bench::WriteBenchHost(source, records)) return 1;
  for (bench::PassRow& row : rows) {
    for (int run = 0; run < repeat; ++run) {
      bench::PassResult result = bench::RunPass(source, row.job, "/proc/self/exe");
      if (!result.ok) {
        std::fprintf(stderr, "the pass \"%s\" failed\n", row.job.label.c_str());
        return 1;
      }
      if (run == 0 || result.seconds < row.result.seconds) row.result = result;
    }
    const bench::SystemCalls& calls = row.result.calls;
    std::fprintf(stderr, "%s: %.2f s, per record %.2f lock calls, %.2f reads, %.2f writes\n", row.job.label.c_str(),
                 row.result.seconds, static_cast<double>(calls.locks.calls + calls.unlocks.calls) / records,
                 static_cast<double>(bench::Total(calls.reads).calls) / records,
                 static_cast<double>(bench::Total(calls.writes).calls) / records);
  }
  bench::PrintPassTable(records, rows);
  return 0;
}

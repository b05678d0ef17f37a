// dovetal-bench-cluster [--repeat R] [RECORDS...]: the update pass over
// RECORDS file records (default 2000 and 20000) on a host whose files are on
// a network volume, beside the same pass in a local directory. Under
// tests/cluster/gluster-pair, which mounts one volume twice as machine A and
// machine B, the pass runs on machine A's mount, shared and shared in journal
// mode, with 0 and with 4 busy node processes that reach the database
// through machine B's mount; elsewhere only the local directory is
// measured. Each job runs R times (3 by default) on a fresh copy; the table
// shows the fastest and the median time per record and the round trips per
// record of the median run (cluster_table.h).
// dovetal-bench-cluster --node STATION HOME is one busy node (internal).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cluster_table.h"
#include "support/bench_host.h"
#include "support/pass_job.h"

namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int Usage() {
  std::fprintf(stderr, "usage: dovetal-bench-cluster [--repeat R] [RECORDS...]\n");
  return 2;
}

std::vector<bench::PassJob> Jobs(const std::string& machineA, const std::string& machineB) {
  std::vector<bench::PassJob> jobs = {{"local, single-user", "", "", false, 0},
                                      {"local, shared", "", "", true, 0},
                                      {"local, shared journal", "", "", true, 0, true}};
  if (machineA.empty() || machineB.empty()) return jobs;
  for (bool journal : {false, true})
    for (int nodes : {0, 4})
      jobs.push_back({std::string("volume, shared") + (journal ? " journal" : "") + (nodes > 0 ? ", 4 nodes" : ""),
                      machineA, machineB, true, nodes, journal});
  return jobs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--node") == 0)
    return bench::RunBusyNode(static_cast<uint16_t>(std::atoi(argv[2])), argv[3]);
  int repeat = 3;
  std::vector<uint32_t> sizes;
  for (int arg = 1; arg < argc; ++arg) {
    if (std::strcmp(argv[arg], "--repeat") == 0 && arg + 1 < argc)
      repeat = std::atoi(argv[++arg]);
    else
      sizes.push_back(static_cast<uint32_t>(std::strtoul(argv[arg], nullptr, 10)));
  }
  if (sizes.empty()) sizes = {2000, 20000};
  for (uint32_t records : sizes)
    if (records == 0) return Usage();
  if (repeat < 1) return Usage();

  const std::string machineA = Setting("DOVETAL_MACHINE_A"), machineB = Setting("DOVETAL_MACHINE_B");
  if (machineA.empty() || machineB.empty())
    std::printf("no network volume: the passes on it need the mounts of tests/cluster/gluster-pair "
                "(run: tests/cluster/gluster-pair %s); measuring the local directory only\n",
                argv[0]);
  else
    std::printf("network volume: the pass on machine A (%s), the nodes on machine B (%s)\n", machineA.c_str(),
                machineB.c_str());
  std::fflush(stdout);

  std::vector<bench::ClusterRow> rows;
  for (uint32_t records : sizes) {
    bench::BenchHost source;
    if (!bench::WriteBenchHost(source, records)) return 1;
    for (const bench::PassJob& job : Jobs(machineA, machineB)) {
      bench::ClusterRow row{job, records, {}};
      for (int run = 0; run < repeat; ++run) {
        bench::PassResult result = bench::RunPass(source, job, "/proc/self/exe");
        if (!result.ok) {
          std::fprintf(stderr, "the pass \"%s\" failed\n", job.label.c_str());
          return 1;
        }
        std::fprintf(stderr, "%u records, %s: %.2f s\n", records, job.label.c_str(), result.seconds);
        row.runs.push_back(result);
      }
      rows.push_back(std::move(row));
    }
  }
  bench::PrintClusterTable(rows);
  return 0;
}

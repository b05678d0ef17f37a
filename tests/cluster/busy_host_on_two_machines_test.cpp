// The host's busy nodes on one machine, Dovetal on the other: the host lives
// on the shared volume, Dovetal reaches it through machine A's mount, and
// the nodes (station numbers 2..4) through machine B's, at the same path as
// machine A has it (the host's files name it). The same journey and checks
// as on a host whose nodes share a local disk, and each node's ALLFILES
// files really were opened through machine B.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "support/workloads/busy_host.h"
#include "support/two_machines.h"

namespace {

// The device of `path`: each mount of the volume has its own.
dev_t DeviceOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_dev : 0;
}

TEST(BusyHostOnTwoMachines, DovetalOnMachineARenumbersWhileNodesOnMachineBAddAndDelete) {
  const std::string missing = support::TwoMachinesMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  e2e_test::BusyHost host(support::MachineDir('A'));
  host.nodeMachine = {{e2e_test::kNodeMountVariable, support::MachineDir('B')},
                      {e2e_test::kNodeMountPathVariable, support::MachineDir('A')}};
  // Over the network a node holds the lock some 10 ms for one change (each
  // lock call and page transfer costs a round trip), and it asks for the
  // lock far more often than Dovetal's 64 ms step: with the pauses of a local
  // disk, three nodes hold it nearly all the time and the pass crawls. With
  // 100 to 400 ms between changes they still make hundreds of changes while
  // Dovetal's pass runs.
  host.nodePauseMs = 400;
  ASSERT_TRUE(host.Build());
  e2e_test::RenumberWhileNodesAddAndDelete(host, 300000);

  const dev_t machineA = DeviceOf(support::MachineDir('A'));
  const dev_t machineB = DeviceOf(support::MachineDir('B'));
  ASSERT_NE(machineA, machineB);
  for (int number = 2; number <= 4; ++number) {
    std::ifstream files(e2e_test::NodeFilesPath(host.home, number));
    int opened = 0;
    for (dev_t device = 0; files >> device; ++opened) {
      std::string path;
      std::getline(files >> std::ws, path);
      EXPECT_EQ(device, machineB) << "node " << number << " opened " << path << " not through machine B";
    }
    EXPECT_GT(opened, 0) << "node " << number << " held no file of ALLFILES open";
  }
}

}  // namespace

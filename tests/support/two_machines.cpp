/*
 * Finds the mounts of a shared volume through environment variables and can mount it once more by
 * running the command in DOVETAL_CLUSTER_MOUNT. The ExtraMachine from MountExtraMachine is what
 * LoseMachine and UnmountMachine work on, in that order when both are used.
 */
#include "support/two_machines.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/run_program.h"

namespace support {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string MachineDir(char machine) { return Setting(machine == 'A' ? "DOVETAL_MACHINE_A" : "DOVETAL_MACHINE_B"); }

std::string TwoMachinesMissing() {
  if (MachineDir('A').empty() || MachineDir('B').empty() || Setting("DOVETAL_CLUSTER_MOUNT").empty())
    return "needs two mounts of one shared volume: run it under tests/cluster/gluster-pair (scripts/test-all does)";
  return "";
}

ExtraMachine MountExtraMachine(const std::string& name) {
  ExtraMachine machine;
  const std::string scratch = Setting("DOVETAL_CLUSTER_SCRATCH");
  const std::string dir = scratch + name;
  const std::string pidFile = scratch + name + ".pid";
  mkdir(dir.c_str(), 0755);
  // On failure `dir` stays empty and `client` -1, values on which UnmountMachine and LoseMachine
  // do nothing.
  if (RunShellCommand("timeout 60 " + Setting("DOVETAL_CLUSTER_MOUNT") + " --log-file=" + scratch + name + ".log --pid-file=" +
                 pidFile + " " + dir) != 0)
    return machine;
  // The client reports the mount before it answers through it.
  struct stat status;
  // At most 100 waits of 50 ms, about 5 seconds; after that it goes on even if stat still fails.
  for (int wait = 0; wait < 100 && stat((dir + "/.").c_str(), &status) != 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream(pidFile) >> machine.client;
  machine.dir = dir + "/";
  return machine;
}

void LoseMachine(const ExtraMachine& machine) {
  // The test for a positive id matters: kill with -1 would signal every process the user may
  // signal.
  if (machine.client > 0) kill(machine.client, SIGKILL);
}

void UnmountMachine(const ExtraMachine& machine) {
  if (machine.dir.empty()) return;
  const std::string dir = machine.dir.substr(0, machine.dir.size() - 1);
  // The lazy unmount is the fallback, as it detaches a mount that is still busy.
  if (RunShellCommand("fusermount-glusterfs -u " + dir + " 2>/dev/null") != 0) RunShellCommand("umount -l " + dir + " 2>/dev/null");
}

}  // namespace support

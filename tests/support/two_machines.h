#pragma once
// Two machines sharing the host's files over the network, as
// tests/cluster/gluster-pair makes them on this one: two mounts of one
// volume, each standing for one machine, and a way to mount it once more
// as a machine that the test may then lose (its client killed, as when the
// machine stops: the file server frees its locks).
#include <sys/types.h>

#include <string>

namespace support {

// The mounts of machine A and B (ending in '/'); empty when the test does
// not run under gluster-pair.
std::string MachineDir(char machine);
// Why a two-machine test cannot run here; empty when it can.
std::string TwoMachinesMissing();

struct ExtraMachine {
  std::string dir;   // the mount, ending in '/'
  pid_t client = -1;  // its client process
};
// Mounts the volume once more, as machine `name`; client -1 on failure.
ExtraMachine MountExtraMachine(const std::string& name);
// The machine stops: its client is killed, every call through its mount
// fails from now on and the file server frees its locks.
void LoseMachine(const ExtraMachine& machine);
// Takes the mount down (also after the machine was lost).
void UnmountMachine(const ExtraMachine& machine);

}  // namespace support

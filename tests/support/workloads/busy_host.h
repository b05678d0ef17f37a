#pragma once
// Dovetal on a host whose nodes share the file database and are busy with
// it: node processes (the test binary run again, HostNode.Run) keep adding
// and deleting file records while the operator's F10 renumbers half the
// areas. The host may live in a local directory or on a shared volume whose
// nodes run on another machine.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

#include "support/helper_process.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace e2e_test {

struct StoredFile {
  uint16_t area = 0;
  bool visited = false;  // key 1 from "!.!" on: the update pass reaches it
  bool operator==(const StoredFile&) const = default;
};

// Every file record of ALLFILES by name, read through key 1. Names are
// compared in capitals: the pass stores a renumbered record's name so.
std::map<std::string, StoredFile> StoredFiles(const std::string& home);

// The demo host in host/ of a new directory under `parentDir` (the system's
// temporary directory when empty); Dovetal's log and error log, its current
// directory and the nodes' output in a local work directory.
struct BusyHost {
  support::TempDir parent;
  support::TempDir work;
  std::string home;
  // Set for every node besides its role: where it runs.
  support::Environment nodeMachine;
  // A busy node pauses between two changes for a quarter to the whole of
  // this. On a local disk a change takes well under a millisecond.
  int nodePauseMs = 20;
  explicit BusyHost(const std::string& parentDir = "");

  bool Build();
  pid_t StartNode(int number, const std::string& role, int holdMs = 0);
  std::string NodeOutput(int number);
  bool StartDovetal(support::TmuxTerminal& terminal);
  // The changes the nodes logged so far; with `kind` ("add" or "delete")
  // those of that kind only.
  size_t NodeChanges(const std::string& kind = "");
  std::string ErrorLog();
  // dovetal-check --allfiles on the host's ALLFILES: its exit code.
  int CheckDatabase();
};

// Variables that make a node run on another machine: it sees `mount` at
// `path` (where the host's files say the host is) before it starts.
extern const char* const kNodeMountVariable;
extern const char* const kNodeMountPathVariable;

// What a node writes to home + "nodeN.files" once ALLFILES is open: one line
// "device path" for each file of ALLFILES it holds open.
std::string NodeFilesPath(const std::string& home, int number);

// Nodes 2..4 add and delete records while Dovetal moves area 60 in front of
// area 31 and processes it (within `processTimeoutMs`). Afterwards Dovetal
// has ended normally with no error log, the nodes were busy during the pass
// and made no report, ALLFILES is sound, every record no node deleted is
// there with its new area number (when the pass visited it) and every record
// a node added is there with its own.
void RenumberWhileNodesAddAndDelete(BusyHost& host, int processTimeoutMs);

}  // namespace e2e_test

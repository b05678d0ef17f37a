#include "support/pass_job.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "app/page_stack_size.h"
#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "filedb/record_changes.h"
#include "filedb/update_pass.h"
#include "host/area_table.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "host/read_area_table.h"
#include "isam/engine.h"
#include "platform/little_endian.h"
#include "ui/screen.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

pid_t StartNode(const std::string& program, bool polling, uint16_t station, const std::string& home) {
  pid_t child = fork();
  if (child != 0) return child;
  execl(program.c_str(), program.c_str(), polling ? "--polling-node" : "--node", std::to_string(station).c_str(),
        home.c_str(),
        static_cast<char*>(nullptr));
  _exit(127);
}

// Creates an empty "stop" file, which each node looks for between rounds, then waits for every
// child, so that RunPass does not destroy its copy while they run. Without nodes the home
// directory was not made, hence the early return.
void StopNodes(const std::string& home, const std::vector<pid_t>& children) {
  if (children.empty()) return;
  std::ofstream(home + "stop");
  for (pid_t child : children) waitpid(child, nullptr, 0);
}

// Waits up to half a minute for every node of `stations` to say it is ready
// (SayNodeReady); a node that does not is named, and the pass goes on.
void WaitForNodes(const std::string& home, const std::vector<uint16_t>& stations) {
  for (uint16_t station : stations) {
    const std::string ready = home + "ready" + std::to_string(station);
    for (int wait = 0; wait < 3000 && !std::filesystem::exists(ready); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!std::filesystem::exists(ready)) std::fprintf(stderr, "node %u did not take a lock\n", station);
  }
}

// Area 60 moves in front of area 1, so every area gets a new number.
void MoveLastAreaFirst() {
  host::ReadAreaTable();
  host::AreaNode& last = *host::areaTable.tail;
  host::UnlinkArea(host::areaTable, last);
  host::LinkAreaBefore(host::areaTable, last, *host::areaTable.head);
  host::programValues.listChanged = true;
}

}  // namespace

bool StartAsProgram(const std::string& dir, uint16_t station) {
  host::programValues.homeDir = dir;
  host::ReadHostConfig();
  isam::engineSettings.stationNumber = station;
  app::StartEngine(app::PageFramesWanted(), host::MultiUser() ? isam::kFileSharingKind : isam::kSingleUserKind);
  if (!isam::IsamStatus.ok || !isam::RecordBufferAlloc(512)) return false;
  filedb::OpenFileDatabase();
  return true;
}

PassResult RunPass(const BenchHost& source, const PassJob& job, const std::string& program) {
  PassResult result;
  const std::string where = job.where.empty() ? TemporaryDirectory() : job.where;
  BenchHost run(where);
  if (!CopyBenchHost(source, run, job.shared, job.journal)) return result;
  const std::string nodesDir = (job.nodesReach.empty() ? where : job.nodesReach) + run.dir.substr(where.size());
  if (job.nodes > 0 && !WriteNodeHome(run.dir + "nodes/", nodesDir, job.journal)) return result;
  std::vector<pid_t> children;
  std::vector<uint16_t> stations;
  for (int node = 0; node < job.nodes; ++node) {
    stations.push_back(static_cast<uint16_t>(node + 2));
    children.push_back(StartNode(program, job.polling, stations.back(), nodesDir + "nodes/"));
  }
  if (!StartAsProgram(run.dir, 1)) {
    StopNodes(run.dir + "nodes/", children);
    return result;
  }
  MoveLastAreaFirst();
  ui::InitScreen();
  WaitForNodes(run.dir + "nodes/", stations);
  systemCalls = {};
  std::ofstream(run.dir + "nodes/pass");
  Clock::time_point start = Clock::now();
  filedb::UpdateFileDatabase();
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::filesystem::remove(run.dir + "nodes/pass");
  result.calls = systemCalls;
  result.renumbered = filedb::filesRenumbered;
  result.ok = true;
  isam::RecordBufferFree();
  isam::IsamExit();
  StopNodes(run.dir + "nodes/", children);
  if (job.polling) result.nodeWaits = ReadNodeWaits(run.dir + "nodes/", stations);
  return result;
}

void SayNodeReady(const std::string& home, uint16_t station) {
  std::ofstream(home + "ready" + std::to_string(station));
}

filedb::FileRecord NodeRecord(const std::string& fileName) {
  filedb::FileRecord record;
  record.bytes.fill(0x44);
  filedb::SetFileName(record, fileName);
  filedb::SetAreaNumber(record, 1);
  platform::WriteU16(&record.bytes[filedb::kTailLengthOffset], 0);
  for (int slot = 0; slot < filedb::kKeywordSlots; ++slot) filedb::SetKeyword(record, slot, "");
  return record;
}

int RunBusyNode(uint16_t station, const std::string& home) {
  ui::InitScreen();
  if (!StartAsProgram(home, station)) return 1;
  const filedb::FileRecord record = NodeRecord("N" + std::to_string(station) + ".ZIP");
  for (bool saidReady = false; !std::filesystem::exists(home + "stop");) {
    filedb::LockFileDatabase();
    int32_t reference = filedb::AddFileRecord(filedb::fileDb, record);
    filedb::UnlockFileDatabase();
    if (!std::exchange(saidReady, true)) SayNodeReady(home, station);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    filedb::FileRecord stored = record;
    if (reference != 0) filedb::DeleteFileRecord(stored);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  filedb::CloseFileDatabase();
  isam::IsamExit();
  return 0;
}

}  // namespace bench

/*
 * Times the file database update on throwaway copies of one generated host, alone or against child
 * processes that keep adding and deleting a record. RunPasses builds the host once; RunPass then
 * copies it, starts the nodes, starts the engine as station 1, reorders the areas and times the
 * update alone. The nodes are the given program run again into RunBusyNode, and a file named
 * "stop" in the copy's directory ends them.
 */
#include "pass_runs.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/page_stack_size.h"
#include "bench_host.h"
#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "filedb/update_pass.h"
#include "host/area_table.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "host/read_area_table.h"
#include "isam/engine.h"
#include "filedb/record_changes.h"
#include "platform/little_endian.h"
#include "ui/screen.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBusyNodes = 4;

// The engine (with the program's page stack) and ALLFILES as the program
// starts them for the host in `dir`.
bool StartAsProgram(const std::string& dir, uint16_t station) {
  host::homeDir = dir;
  host::ReadHostConfig();
  isam::stationNumber = station;
  // The configuration read from homeDir picks the engine's kind, so the `shared` flag given to
  // CopyBenchHost takes effect here.
  app::StartEngine(app::PageFramesWanted(), host::MultiUser() ? isam::kFileSharingKind : isam::kSingleUserKind);
  if (!isam::IsamStatus.ok || !isam::RecordBufferAlloc(512)) return false;
  filedb::OpenFileDatabase();
  return true;
}

pid_t StartNode(const std::string& program, uint16_t station, const std::string& dir) {
  pid_t child = fork();
  if (child != 0) return child;
  execl(program.c_str(), program.c_str(), "--node", std::to_string(station).c_str(), dir.c_str(),
        static_cast<char*>(nullptr));
  // Reached only when execl fails. _exit leaves without flushing the stdio buffers inherited from
  // the parent, whose pending output would otherwise appear twice.
  _exit(127);
}

// Seconds for one pass, or -1.
double RunPass(const BenchHost& source, bool shared, int nodes, const std::string& program) {
  BenchHost run;
  if (!CopyBenchHost(source, run, shared)) return -1;
  std::vector<pid_t> children;
  // Station 1 is the timing process, so four nodes take stations 2 to 5.
  for (int node = 0; node < nodes; ++node) children.push_back(StartNode(program, static_cast<uint16_t>(node + 2), run.dir));
  if (!StartAsProgram(run.dir, 1)) return -1;
  host::ReadAreaTable();
  // Moving the tail in front of the head shifts every position: area 60 becomes 1, and areas 1 to
  // 59 become 2 to 60.
  host::AreaNode& last = *host::areaTable.tail;
  host::UnlinkArea(host::areaTable, last);
  host::LinkAreaBefore(host::areaTable, last, *host::areaTable.head);
  host::listChanged = true;
  ui::InitScreen();
  Clock::time_point start = Clock::now();
  filedb::UpdateFileDatabase();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  uint32_t renumbered = filedb::filesRenumbered;
  isam::RecordBufferFree();
  isam::IsamExit();
  std::ofstream(run.dir + "stop");
  // The nodes must be gone before `run` is destroyed, since its destructor deletes the directory
  // they work in.
  for (pid_t child : children) waitpid(child, nullptr, 0);
  std::printf("  %-11s %d nodes: %7.2f s  (%u records renumbered, %.0f records/s)\n", shared ? "shared" : "single-user",
              nodes, seconds, renumbered, renumbered / seconds);
  return seconds;
}

}  // namespace

bool RunPasses(uint32_t records, const std::string& program) {
  BenchHost source;
  std::printf("update pass over %u file records, every area renumbered\n", records);
  if (!WriteBenchHost(source, records)) return false;
  return RunPass(source, false, 0, program) > 0 && RunPass(source, true, 0, program) > 0 &&
         RunPass(source, true, kBusyNodes, program) > 0;
}

int RunBusyNode(uint16_t station, const std::string& dir) {
  ui::InitScreen();
  if (!StartAsProgram(dir, station)) return 1;
  filedb::FileRecord record;
  record.bytes.fill(0x44);
  filedb::SetFileName(record, "N" + std::to_string(station) + ".ZIP");
  filedb::SetAreaNumber(record, 1);
  // Without this the 0x44 fill would stand as a tail length of 0x4444, which is 17476.
  platform::WriteU16(&record.bytes[filedb::kTailLengthOffset], 0);
  for (int slot = 0; slot < filedb::kKeywordSlots; ++slot) filedb::SetKeyword(record, slot, "");
  while (!std::filesystem::exists(dir + "stop")) {
    filedb::LockFileDatabase();
    int32_t reference = filedb::AddFileRecord(filedb::fileDb, record);
    filedb::UnlockFileDatabase();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // DeleteFileRecord gets a copy, so `record` stays as built for the next round.
    filedb::FileRecord stored = record;
    if (reference != 0) filedb::DeleteFileRecord(stored);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  filedb::CloseFileDatabase();
  isam::IsamExit();
  return 0;
}

}  // namespace bench

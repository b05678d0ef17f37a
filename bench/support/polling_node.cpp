#include "support/polling_node.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "filedb/file_database.h"
#include "filedb/file_record_add.h"
#include "filedb/record_changes.h"
#include "isam/engine.h"
#include "support/pass_job.h"
#include "ui/screen.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// One lock, as the node's program would take it, with what it then does.
NodeLockWait TakeLockAndWork(bool exclusive, const filedb::FileRecord& record, std::mt19937& chance) {
  NodeLockWait wait{exclusive};
  Clock::time_point asked = Clock::now();
  if (exclusive)
    isam::IsamLock(filedb::fileDb);
  else
    isam::IsamReadLock(filedb::fileDb);
  wait.ms = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
  wait.timedOut = !isam::IsamStatus.ok;
  if (wait.timedOut) return wait;
  if (exclusive) {
    filedb::fileDbLocked = true;
    filedb::AddFileRecord(filedb::fileDb, record);
    filedb::FileRecord stored = record;
    filedb::DeleteFileRecord(stored);
    filedb::fileDbLocked = false;
  } else {
    char name[16];
    std::snprintf(name, sizeof name, "F%07u.ZIP", static_cast<unsigned>(chance() % 10000000u));
    int32_t reference = 0;
    filedb::FindFileRef(name, reference);
  }
  isam::IsamUnlock(filedb::fileDb);
  return wait;
}

}  // namespace

int RunPollingNode(uint16_t station, const std::string& home) {
  ui::InitScreen();
  if (!StartAsProgram(home, station)) return 1;
  const filedb::FileRecord record = NodeRecord("P" + std::to_string(station) + ".ZIP");
  std::mt19937 chance(station * 7919u);
  std::vector<NodeLockWait> waits;
  while (!std::filesystem::exists(home + "stop")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + chance() % 151));
    const bool counts = std::filesystem::exists(home + "pass");
    NodeLockWait wait = TakeLockAndWork(chance() % 4 == 0, record, chance);
    if (counts) waits.push_back(wait);
    if (waits.empty()) SayNodeReady(home, station);  // until the pass has begun
  }
  std::ofstream out(home + "waits" + std::to_string(station));
  for (const NodeLockWait& wait : waits) out << wait.exclusive << ' ' << wait.ms << ' ' << wait.timedOut << '\n';
  filedb::CloseFileDatabase();
  isam::IsamExit();
  return 0;
}

std::vector<NodeLockWait> ReadNodeWaits(const std::string& home, const std::vector<uint16_t>& stations) {
  std::vector<NodeLockWait> waits;
  for (uint16_t station : stations) {
    std::ifstream in(home + "waits" + std::to_string(station));
    for (NodeLockWait wait; in >> wait.exclusive >> wait.ms >> wait.timedOut;) waits.push_back(wait);
  }
  return waits;
}

NodeWaits SummarizeWaits(const std::vector<NodeLockWait>& waits) {
  NodeWaits result;
  std::vector<double> all;
  for (const NodeLockWait& wait : waits) {
    all.push_back(wait.ms);
    result.timedOut += wait.timedOut ? 1 : 0;
    if (!wait.exclusive) result.longestReadMs = std::max(result.longestReadMs, wait.ms);
  }
  result.locks = static_cast<uint32_t>(all.size());
  if (all.empty()) return result;
  std::sort(all.begin(), all.end());
  result.medianMs = all[all.size() / 2];
  result.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  result.longestMs = all.back();
  return result;
}

}  // namespace bench

// The real program killed (SIGKILL) at many points of the file database pass
// on a host whose ALLFILES is kept in journal mode (MAKEWILD.DAT byte 381 at
// 2), alone and shared with nodes. After each kill the journal is played
// back as the next opener plays it: alone, by an open of the database in
// journal mode, first cut short part-way and then made again; shared, by a
// node's open and lock. Then dovetal-check --allfiles finds nothing, and
// every file record is wholly as before the run or wholly as after it (a
// removed one gone or still there whole). The points are the pass's own
// operations on ALLFILES, traced in a run that is let finish: every one of
// a stretch of consecutive operations, so that a few records' changes are
// killed at each of their steps, and a few spread over the pass. Alone, the
// pass makes several records' changes one journaled change: a kill inside
// such a group leaves every record of it as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>

#include "e2e/demo_host.h"
#include "isam/engine.h"
#include "platform/file_fault.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

namespace fs = std::filesystem;

using Records = std::map<int32_t, std::vector<uint8_t>>;  // by data reference

constexpr int kKilledExitCode = 128 + 9;
constexpr int kRunTimeoutMs = 60000;
constexpr size_t kMakewildMultiUserOffset = 380;
constexpr size_t kMakewildJournalModeOffset = 381;
constexpr long kStretch = 26;   // consecutive operations killed at
constexpr long kSpread = 6;     // points spread over the pass besides
constexpr uint16_t kNodeStation = 2;
constexpr int kWriteFault = 29;
constexpr size_t kRecordsPerGroup = 16;  // alone, the pass makes this many records' changes one

// The engine as a node or a tool starts it, for one piece of work.
struct Engine {
  explicit Engine(uint8_t networkKind) {
    isam::engineSettings.stationNumber = kNodeStation;
    isam::IsamInit(networkKind, 0x40000000, 0);
    isam::RecordBufferAlloc(512);
  }
  ~Engine() {
    isam::RecordBufferFree();
    isam::IsamExit();
    isam::ResetEngineSettings();
  }
};

// Every record key 1 reaches, by data reference; read-only (on a shared
// host as a station that only reads), so a journal left unplayed makes the
// open fail.
bool ReadRecords(const std::string& base, bool shared, Records& records) {
  Engine engine(shared ? isam::kFileSharingKind : 0);
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, true, shared, false, shared);
  if (!isam::IsamStatus.ok) {
    ADD_FAILURE() << base << " does not open read-only: " << isam::IsamStatus.code << " (DIA file of "
                  << support::ReadFileBytes(base + ".DIA").size() << " bytes)";
    return false;
  }
  std::string key;
  int32_t reference = 0;
  for (isam::IndexSearch(file, 1, reference, key); isam::IsamStatus.ok; isam::IndexNext(file, 1, reference, key)) {
    std::vector<uint8_t> bytes(65520);
    uint16_t length = static_cast<uint16_t>(bytes.size());
    isam::VarRecordGet(file, reference, bytes.data(), length);
    if (!isam::IsamStatus.ok) break;
    bytes.resize(length);
    records[reference] = bytes;
  }
  isam::IsamClose(file);
  return true;
}

// Alone: an open in journal mode, cut short at its `cut`-th operation on
// ALLFILES, then made again. "" when the second open played the journal back.
std::string PlayBackAlone(const std::string& base, long cut) {
  Engine engine(0);
  isam::IsamFile* file = nullptr;
  platform::ArmFileFault(cut, kWriteFault, "ALLFILES");
  isam::IsamOpen(file, base, false, false, true, false);
  platform::DisarmFileFault();
  if (isam::IsamStatus.ok) isam::IsamClose(file);
  isam::IsamOpen(file, base, false, false, true, false);
  if (!isam::IsamStatus.ok) return "the second playback failed: " + std::to_string(isam::IsamStatus.code);
  isam::IsamClose(file);
  return "";
}

// Shared: a node opens the database and takes its lock.
std::string PlayBackAsNode(const std::string& base) {
  Engine engine(isam::kFileSharingKind);
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, false, false, true, true);
  if (!isam::IsamStatus.ok) return "the node's open failed: " + std::to_string(isam::IsamStatus.code);
  isam::IsamLock(file);
  bool locked = isam::IsamStatus.ok;
  isam::IsamUnlock(file);
  isam::IsamClose(file);
  return locked ? "" : "the node's lock failed";
}

void SetMakewildByte(const std::string& home, size_t offset, char value) {
  std::fstream makewild(home + "MAKEWILD.DAT", std::ios::in | std::ios::out | std::ios::binary);
  makewild.seekp(static_cast<std::streamoff>(offset));
  makewild.put(value);
}

struct JournalHost {
  support::TempDir parent, work;
  std::string home = parent.path + "host/";
  bool built = false;

  // The demo host names its own directory as the database's, so every host
  // is built anew; the builder makes the same records each time.
  explicit JournalHost(bool shared) {
    built = e2e_test::MakeDemoHost(home);
    if (!built) return;
    SetMakewildByte(home, kMakewildJournalModeOffset, 2);
    SetMakewildByte(home, kMakewildMultiUserOffset, shared ? 1 : 0);
  }

  support::TmuxOptions Options(const std::vector<std::pair<std::string, std::string>>& more) const {
    support::TmuxOptions options;
    options.environment = {{"DOVETAL_LOG", work.path}};
    options.environment.insert(options.environment.end(), more.begin(), more.end());
    return options;
  }

  // Deletes area 1 (every later area is renumbered), clears area 2 and
  // presses F10; "" when the program then ended with `exitCode`.
  std::string Run(const std::vector<std::pair<std::string, std::string>>& settings, int exitCode) {
    support::TmuxTerminal terminal;
    if (!support::StartInTmux(terminal, {DOVETAL_BINARY, home}, work.path, Options(settings))) return "no tmux";
    if (!support::WaitForText(terminal, " 1. ")) return "no editor: " + support::CapturePane(terminal);
    support::SendKeys(terminal, {"M-d"});
    if (!support::WaitForText(terminal, "(*D)")) return "no deletion mark";
    support::SendKeys(terminal, {"Right", "M-c", "F10"});
    if (exitCode == 0) {
      if (!support::WaitForText(terminal, "Process is complete!", kRunTimeoutMs)) return support::CapturePane(terminal);
      support::SendKeys(terminal, {"Space"});
    }
    int ended = -1;
    if (!support::WaitForExit(terminal, ended, kRunTimeoutMs)) return "still running";
    return ended == exitCode ? "" : "exit code " + std::to_string(ended);
  }
};

// The points: operations of the pass on ALLFILES (the pass is what works on
// its journal), a stretch from the middle and a few spread.
std::vector<long> ChoosePoints(const std::string& tracePath) {
  std::vector<long> passOps;
  std::ifstream in(tracePath);
  bool inPass = false;
  long op = 0;
  for (std::string line; std::getline(in, line);) {
    ++op;
    if (line.find("ALLFILES.DIA") != std::string::npos) inPass = true;
    if (inPass && line.find("ALLFILES") != std::string::npos) passOps.push_back(op);
  }
  std::vector<long> points;
  if (passOps.size() < static_cast<size_t>(kStretch + kSpread)) return points;
  const size_t middle = passOps.size() / 2;
  for (long i = 0; i < kStretch; ++i) points.push_back(passOps[middle + static_cast<size_t>(i)]);
  for (long i = 1; i <= kSpread; ++i) points.push_back(passOps[passOps.size() * static_cast<size_t>(i) / (kSpread + 1)]);
  return points;
}

// Each record wholly before or wholly after; "" when so.
std::string CompareWithModel(const Records& found, const Records& before, const Records& after) {
  std::string problems;
  for (const auto& [reference, bytes] : found)
    if (!before.count(reference)) problems += " record " + std::to_string(reference) + " was not there before;";
  for (const auto& [reference, old] : before) {
    auto now = found.find(reference);
    auto changed = after.find(reference);
    bool asBefore = now != found.end() && now->second == old;
    bool asAfter = changed == after.end() ? now == found.end() : now != found.end() && now->second == changed->second;
    if (!asBefore && !asAfter) problems += " record " + std::to_string(reference) + " is neither before nor after;";
  }
  return problems;
}

// The records the run changes that are found as after it.
size_t ChangedAsAfter(const Records& found, const Records& before, const Records& after) {
  size_t count = 0;
  for (const auto& [reference, old] : before) {
    auto now = found.find(reference);
    auto changed = after.find(reference);
    if (changed != after.end() && changed->second == old) continue;  // not changed by the run
    count += changed == after.end() ? now == found.end() : now != found.end() && now->second == changed->second;
  }
  return count;
}

void KillEveryStep(bool shared) {
  JournalHost traced(shared);
  ASSERT_TRUE(traced.built);
  Records before, after;
  ASSERT_TRUE(ReadRecords(traced.home + "ALLFILES", shared, before));
  const std::string tracePath = traced.work.path + "trace";
  ASSERT_EQ(traced.Run({{"DOVETAL_TEST_FILE_TRACE", tracePath}}, 0), "");
  ASSERT_TRUE(ReadRecords(traced.home + "ALLFILES", shared, after));
  ASSERT_TRUE(before != after) << "the run changed no record";
  const std::vector<long> points = ChoosePoints(tracePath);
  ASSERT_EQ(points.size(), static_cast<size_t>(kStretch + kSpread)) << "the trace shows no pass on ALLFILES";
  const size_t changedByRun = ChangedAsAfter(after, before, after);
  ASSERT_GT(changedByRun, 2 * kRecordsPerGroup) << "too few records changed for several groups";
  bool killedInside = false;

  constexpr size_t kAtOnce = 4;
  for (size_t first = 0; first < points.size(); first += kAtOnce) {
    std::vector<std::unique_ptr<JournalHost>> hosts;
    std::vector<std::future<std::string>> runs;
    for (size_t i = first; i < std::min(points.size(), first + kAtOnce); ++i) {
      hosts.push_back(std::make_unique<JournalHost>(shared));
      JournalHost* host = hosts.back().get();
      Records hostBefore;
      ASSERT_TRUE(host->built && ReadRecords(host->home + "ALLFILES", shared, hostBefore));
      ASSERT_TRUE(hostBefore == before) << "the demo host came out different";
      const long point = points[i];
      runs.push_back(std::async(std::launch::async, [host, point] {
        return host->Run({{"DOVETAL_TEST_KILL_AT", std::to_string(point)}}, kKilledExitCode);
      }));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      const std::string what = "killed at operation " + std::to_string(points[first + i]);
      ASSERT_EQ(runs[i].get(), "") << what;
      const std::string base = hosts[i]->home + "ALLFILES";
      const std::string played = shared ? PlayBackAsNode(base) : PlayBackAlone(base, 2 + static_cast<long>(first + i) % 5);
      ASSERT_EQ(played, "") << what;
      const support::ProgramRun check = e2e_test::CheckFileDatabase(hosts[i]->home);
      EXPECT_EQ(check.exitCode, 0) << what << ": " << check.out << check.err;
      Records found;
      ASSERT_TRUE(ReadRecords(base, shared, found)) << what;
      EXPECT_EQ(CompareWithModel(found, before, after), "") << what;
      // Alone, a kill inside a group leaves all of its records before: the
      // records found changed are whole groups from the pass's start.
      const size_t changedAfter = ChangedAsAfter(found, before, after);
      if (!shared) {
        EXPECT_TRUE(changedAfter % kRecordsPerGroup == 0 || changedAfter == changedByRun) << what << ": " << changedAfter;
      }
      killedInside = killedInside || (changedAfter > 0 && changedAfter < changedByRun);
    }
  }
  EXPECT_TRUE(killedInside) << "no kill came between the pass's first and last change";
}

TEST(JournalKill, AKillAloneLeavesEveryRecordWhollyBeforeOrAfter) { KillEveryStep(false); }

TEST(JournalKill, AKillOnASharedHostLeavesEveryRecordWhollyBeforeOrAfterForTheNodes) { KillEveryStep(true); }

}  // namespace

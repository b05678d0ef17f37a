#include "support/workloads/busy_host.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/demo_host.h"
#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "filedb/file_record_builder.h"
#include "filedb/record_changes.h"
#include "filedb/update_pass.h"
#include "filedb/upper_case.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "isam/engine.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "support/host_fixture.h"
#include "support/mount_view.h"
#include "ui/screen.h"

namespace e2e_test {

const char* const kNodeMountVariable = "DOVETAL_NODE_MOUNT";
const char* const kNodeMountPathVariable = "DOVETAL_NODE_MOUNT_PATH";

namespace {

const char* const kRoleVariable = "DOVETAL_NODE_ROLE";  // busy or holder
const char* const kHomeVariable = "DOVETAL_NODE_HOME";
const char* const kNumberVariable = "DOVETAL_NODE_NUMBER";
const char* const kHoldVariable = "DOVETAL_NODE_HOLD_MS";
const char* const kPauseVariable = "DOVETAL_NODE_PAUSE_MS";
constexpr uint16_t kLastUnmovedArea = 30;  // the operator moves area 60 in front of 31
constexpr int kNodeTimeMs = 600000;

bool Exists(const std::string& path) { return support::PathExists(path); }

// A node tries for a lock more often than the engine's 64 ms step: while
// Dovetal's pass runs it holds a lock nearly all the time, and a node gets
// in only in the short gaps between its calls.
void QuickDelay(int milliseconds) { std::this_thread::sleep_for(std::chrono::microseconds(milliseconds * 16)); }

// The node's reports, which must stay empty: every one is a failure.
std::vector<std::string> nodeReports;
void RecordNodeReport(std::string_view message, bool fatal, std::string_view reason) {
  std::cerr << "node report" << (fatal ? " (fatal)" : "") << ": " << message << " " << reason << std::endl;
  nodeReports.emplace_back(message);
}

// One line "device path" for each file this process holds open whose path
// names ALLFILES.
void WriteOpenDatabaseFiles(const std::string& path) {
  std::ofstream out(path);
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return;
  for (dirent* entry = readdir(fds); entry != nullptr; entry = readdir(fds)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    struct stat status;
    if (length <= 0 || stat(link.c_str(), &status) != 0) continue;
    const std::string opened(target, static_cast<size_t>(length));
    if (opened.find("ALLFILES") != std::string::npos) out << status.st_dev << " " << opened << "\n";
  }
  closedir(fds);
}

}  // namespace

std::string NodeFilesPath(const std::string& home, int number) {
  return home + "node" + std::to_string(number) + ".files";
}

// A node of the host: ALLFILES opened as the program opens it, as station
// `number`. A busy node adds records to the areas the operator leaves where
// they are and deletes records of any area (found from a random place of
// key 1) until the test leaves a "stop" file, logging each change it made
// and pausing between changes for a quarter to the whole of its pause;
// a holder takes the exclusive lock, says so with a "locked" file, keeps it
// for a while and goes.
TEST(HostNode, Run) {
  const std::string role = support::HelperSetting(kRoleVariable);
  if (role.empty()) GTEST_SKIP() << "a node of the busy-host journeys; runs only when one starts it";
  const std::string mount = support::HelperSetting(kNodeMountVariable);
  if (!mount.empty()) {
    ASSERT_EQ(support::SeeMountAt(mount, support::HelperSetting(kNodeMountPathVariable)), "");
  }
  const std::string home = support::HelperSetting(kHomeVariable);
  const int number = std::atoi(support::HelperSetting(kNumberVariable).c_str());
  const int pauseMs = std::atoi(support::HelperSetting(kPauseVariable).c_str());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kNodeTimeMs);
  ui::InitScreen();
  platform::InstallErrorHandler(RecordNodeReport);
  platform::ReplaceDelay(QuickDelay);
  isam::engineSettings.stationNumber = static_cast<uint16_t>(number);
  isam::IsamInit(isam::kFileSharingKind, 0x40000000, 0);
  ASSERT_TRUE(isam::IsamStatus.ok && isam::RecordBufferAlloc(512));
  host::programValues.homeDir = home;
  host::ReadHostConfig();
  filedb::OpenFileDatabase();
  WriteOpenDatabaseFiles(NodeFilesPath(home, number));
  if (role == "holder") {
    ASSERT_TRUE(filedb::LockFileDatabase());
    std::ofstream(home + "locked") << number << std::endl;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(support::HelperSetting(kHoldVariable).c_str())));
    filedb::UnlockFileDatabase();
  }
  std::mt19937 random(static_cast<uint32_t>(number) * 7919u);
  std::ofstream log(home + "node" + std::to_string(number) + ".log");
  for (int added = 0; role == "busy" && !Exists(home + "stop"); ) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "node " << number << " was never told to stop";
    if (std::uniform_int_distribution<int>(0, 99)(random) < 60) {
      char name[32];
      std::snprintf(name, sizeof name, "Q%d%04d.ZIP", number, added++);
      const uint16_t area = static_cast<uint16_t>(std::uniform_int_distribution<int>(1, kLastUnmovedArea)(random));
      filedb::FileRecord record = filedb_test::MakeRecord(
          {name, area, {"NODE", "BUSY"}, "added by a node", static_cast<uint16_t>(random() % 600), 0, static_cast<uint32_t>(random())});
      ASSERT_TRUE(filedb::LockFileDatabase());
      int32_t reference = 0;
      if (!filedb::FindFileRef(name, reference)) {
        ASSERT_NE(filedb::AddFileRecord(filedb::fileDb, record), 0) << "node " << number << " " << isam::IsamStatus.code;
        log << "add " << name << " " << area << std::endl;
      }
      filedb::UnlockFileDatabase();
    } else {
      // Under the lock from the search on: the reference found is only
      // good while no other station can delete its record.
      ASSERT_TRUE(filedb::LockFileDatabase());
      std::string key = filedb::PackKey(std::string(1, static_cast<char>('A' + random() % 26)), 9);
      int32_t reference = 0;
      filedb::SearchKeyRetry(1, reference, key);
      filedb::FileRecord record;
      if (isam::IsamStatus.ok && filedb::GetFileRecord(reference, record)) {
        const std::string name = filedb::FileName(record);
        if (filedb::DeleteFileRecord(record)) log << "delete " << name << std::endl;
      }
      filedb::UnlockFileDatabase();
    }
    ASSERT_TRUE(nodeReports.empty()) << "node " << number << ": " << nodeReports.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(pauseMs / 4, pauseMs)(random)));
  }
  filedb::CloseFileDatabase();
  isam::RecordBufferFree();
  isam::IsamExit();
  ASSERT_TRUE(nodeReports.empty()) << "node " << number << ": " << nodeReports.front();
}

std::map<std::string, StoredFile> StoredFiles(const std::string& home) {
  std::map<std::string, StoredFile> files;
  isam::IsamInit(isam::kFileSharingKind, 0x40000000, 0);
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, home + "ALLFILES", true, false, false, false);
  EXPECT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
  int32_t reference = 0;
  std::string key;
  const std::string walkStart = filedb::WalkStartKey();
  for (isam::IndexNext(file, 1, reference, key); isam::IsamStatus.ok; isam::IndexNext(file, 1, reference, key)) {
    filedb::FileRecord record;
    uint16_t length = static_cast<uint16_t>(record.bytes.size());
    isam::VarRecordGet(file, reference, record.bytes.data(), length);
    EXPECT_TRUE(isam::IsamStatus.ok);
    files[filedb::UpperCaseFileName(filedb::FileName(record))] = {filedb::AreaNumber(record), key >= walkStart};
  }
  isam::IsamClose(file);
  isam::IsamExit();
  return files;
}

BusyHost::BusyHost(const std::string& parentDir) : parent(parentDir), home(parent.path + "host/") {}

bool BusyHost::Build() {
  if (!e2e_test::MakeDemoHost(home)) return false;
  support::ShareFileDatabase(home);
  return true;
}

pid_t BusyHost::StartNode(int number, const std::string& role, int holdMs) {
  support::Environment environment = {{kRoleVariable, role},
                                      {kHomeVariable, home},
                                      {kNumberVariable, std::to_string(number)},
                                      {kHoldVariable, std::to_string(holdMs)},
                                      {kPauseVariable, std::to_string(nodePauseMs)}};
  environment.insert(environment.end(), nodeMachine.begin(), nodeMachine.end());
  return support::StartHelperProcess("HostNode.Run", environment, work.path + "node" + std::to_string(number) + ".out");
}

std::string BusyHost::NodeOutput(int number) {
  return support::ReadFileText(work.path + "node" + std::to_string(number) + ".out");
}

bool BusyHost::StartDovetal(support::TmuxTerminal& terminal) {
  support::TmuxOptions options;
  options.environment = {{"DOVETAL_LOG", work.path}};
  // Generous: over a network the start reads ALLFILES while the nodes use it.
  return support::StartInTmux(terminal, {DOVETAL_BINARY, home}, work.path, options) &&
         support::WaitForText(terminal, " 1. ", 60000);
}

size_t BusyHost::NodeChanges(const std::string& kind) {
  size_t changes = 0;
  for (int number = 2; number <= 4; ++number) {
    std::ifstream log(home + "node" + std::to_string(number) + ".log");
    for (std::string line; std::getline(log, line);) changes += kind.empty() || line.starts_with(kind + " ");
  }
  return changes;
}

int BusyHost::CheckDatabase() { return e2e_test::CheckFileDatabase(home).exitCode; }

std::string BusyHost::ErrorLog() { return support::ReadFileText(work.path + "DOVETAL.ERR"); }

// The busy nodes of a journey, told to stop and waited for however it ends,
// so that none is left running after a failure.
struct BusyNodes {
  BusyHost& host;
  std::vector<pid_t> pids;
  explicit BusyNodes(BusyHost& busyHost) : host(busyHost) {
    for (int number = 2; number <= 4; ++number) pids.push_back(host.StartNode(number, "busy"));
  }
  // Each node's exit code, in station order.
  std::vector<int> Stop() {
    support::WriteFileBytes(host.home + "stop", {});
    std::vector<int> codes = support::WaitForHelpers(pids, 30000);
    pids.clear();
    return codes;
  }
  ~BusyNodes() {
    if (pids.empty()) return;
    const std::vector<int> codes = Stop();
    for (size_t i = 0; i < codes.size(); ++i)
      if (codes[i] != 0) ADD_FAILURE() << "node " << i + 2 << "\n" << host.NodeOutput(static_cast<int>(i) + 2);
  }
};

void RenumberWhileNodesAddAndDelete(BusyHost& host, int processTimeoutMs) {
  const std::map<std::string, StoredFile> before = StoredFiles(host.home);
  ASSERT_GT(before.size(), 1000u);
  BusyNodes nodes(host);

  support::TmuxTerminal terminal;
  ASSERT_TRUE(host.StartDovetal(terminal));
  // Area 60 goes in front of area 31: 31..59 become 32..60, 60 becomes 31.
  std::vector<std::string> keys = {"End", "Space", "Home"};
  keys.insert(keys.end(), 15, "Down");
  keys.push_back("M-i");
  support::SendKeys(terminal, keys);
  ASSERT_TRUE(support::WaitForText(terminal, "31. "));
  const size_t changesBefore = host.NodeChanges();
  support::SendKeys(terminal, {"F10"});
  ASSERT_TRUE(support::WaitForText(terminal, "Process is complete!", processTimeoutMs)) << support::CapturePane(terminal);
  EXPECT_GT(host.NodeChanges(), changesBefore + 10) << "the nodes were not busy while the changes were processed";
  support::SendKeys(terminal, {"Space"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode, 60000));
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(Exists(host.work.path + "DOVETAL.ERR")) << host.ErrorLog();

  // However short the pass was, the nodes go on until they have added and
  // deleted enough files for the comparison below to mean something.
  for (int waitedMs = 0; waitedMs < 120000 && (host.NodeChanges("add") <= 20 || host.NodeChanges("delete") <= 20);
       waitedMs += 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<int> codes = nodes.Stop();
  for (size_t i = 0; i < codes.size(); ++i)
    ASSERT_EQ(codes[i], 0) << "node " << i + 2 << "\n" << host.NodeOutput(static_cast<int>(i) + 2);

  EXPECT_EQ(host.CheckDatabase(), 0);
  std::map<std::string, StoredFile> expected;
  for (const auto& [name, file] : before) {
    StoredFile renumbered = file;
    if (file.visited && file.area == 60) renumbered.area = 31;
    if (file.visited && file.area >= 31 && file.area <= 59) renumbered.area = static_cast<uint16_t>(file.area + 1);
    expected[name] = renumbered;
  }
  size_t added = 0, deleted = 0;
  for (int number = 2; number <= 4; ++number) {
    std::ifstream log(host.home + "node" + std::to_string(number) + ".log");
    for (std::string op, name; log >> op >> name;) {
      if (op == "add") {
        int area = 0;
        log >> area;
        ASSERT_TRUE(expected.emplace(filedb::UpperCaseFileName(name), StoredFile{static_cast<uint16_t>(area), true}).second)
            << name;
        ++added;
      } else {
        ASSERT_EQ(expected.erase(filedb::UpperCaseFileName(name)), 1u) << name;
        ++deleted;
      }
    }
  }
  EXPECT_GT(added, 20u);
  EXPECT_GT(deleted, 20u);
  const std::map<std::string, StoredFile> after = StoredFiles(host.home);
  EXPECT_EQ(after.size(), expected.size());
  for (const auto& [name, file] : expected) {
    auto found = after.find(name);
    if (found == after.end())
      ADD_FAILURE() << name << " is gone, though no node deleted it";
    else
      EXPECT_EQ(found->second.area, file.area) << name;
  }
}

}  // namespace e2e_test

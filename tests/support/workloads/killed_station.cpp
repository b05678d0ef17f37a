#include "support/workloads/killed_station.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "support/workloads/call_stream.h"
#include "isam/engine_fixture.h"
#include "support/helper_process.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr long kCallsPerVictim = 100000;  // more than any victim lives to make

const char* const kDatabaseVariable = "DOVETAL_VICTIM_DATABASE";
const char* const kLogDirVariable = "DOVETAL_VICTIM_LOGS";
const char* const kSeedVariable = "DOVETAL_VICTIM_SEED";

TEST(KilledStation, MakesCallsUnderTheLockUntilKilled) {
  const std::string logDir = support::HelperSetting(kLogDirVariable);
  if (logDir.empty()) GTEST_SKIP() << "the victim of the station kill tests; runs only when such a test starts it";
  const uint64_t seed = std::stoull(support::HelperSetting(kSeedVariable));
  const std::string log = logDir + "calls.log";
  long calls = 0;
  Model model = ModelOfLoggedCalls(log, seed, calls);
  engineSettings.stationNumber = kVictimStation;
  IsamInit(kFileSharingKind, 0x40000000, 0);
  IsamFile* file = nullptr;
  IsamOpen(file, support::HelperSetting(kDatabaseVariable), false, false, true, true);
  ASSERT_TRUE(IsamStatus.ok) << "victim open " << IsamStatus.code;
  IsamLock(file);
  ASSERT_TRUE(IsamStatus.ok) << "victim lock " << IsamStatus.code;
  int logFd = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(logFd, 0);
  std::ofstream(logDir + "locked") << calls << std::endl;
  MakeAndLogCalls(file, seed, calls, kCallsPerVictim, model, logFd);
}

}  // namespace

pid_t StartKilledStation(const std::string& database, const std::string& logDir, uint64_t seed) {
  std::remove((logDir + "locked").c_str());
  return support::StartHelperProcess(
      "KilledStation.MakesCallsUnderTheLockUntilKilled",
      {{kDatabaseVariable, database}, {kLogDirVariable, logDir}, {kSeedVariable, std::to_string(seed)}},
      logDir + "victim.out");
}

bool KilledStationLocked(const std::string& logDir, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!support::PathExists(logDir + "locked")) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string KilledStationOutput(const std::string& logDir) {
  const std::vector<uint8_t> output = support::ReadFileBytes(logDir + "victim.out");
  return std::string(output.begin(), output.end());
}

}  // namespace isam_test

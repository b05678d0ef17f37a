// A machine lost while one of its stations holds the exclusive lock, in
// journal mode. Each round mounts the volume once more as a third machine;
// the victim (isam/killed_station.h) opens the database through that mount,
// takes the exclusive lock and makes the kill tests' stream of calls under
// it, logging each finished call to a local log. At a random moment the
// machine is lost: its file system client is killed (every call through the
// mount fails from then on and the file server frees the machine's locks),
// then the victim itself, whatever it is doing, and the mount is taken down.
//
// Two stations stay, station 1 on machine A and station 2 on machine B,
// open all along. While the victim holds the lock neither gets one. Once
// the machine is lost, one of them (each in turn) takes a read lock: it
// finds the victim's journal, rolls it back; the checker finds nothing and
// the database holds the finished calls, or the finished calls and the one
// that was under way. Then the other takes the exclusive lock and makes
// further calls, and the first sees all of them.
//
// The calls follow from a seed (printed; DOVETAL_SEED gives one); the
// moments of the losses do not.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "support/workloads/call_stream.h"
#include "support/workloads/killed_station.h"
#include "support/helper_process.h"
#include "support/random_seed.h"
#include "two_machines_fixture.h"

namespace cluster_test {
namespace {

using namespace isam;
using namespace isam_test;

constexpr int kRounds = 12;
constexpr int kLongestMomentMs = 1500;  // the victim makes some hundreds of calls in this time
constexpr long kSurvivorCalls = 30;

int64_t FileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

class MachineLostTest : public TwoMachinesTest {};

TEST_F(MachineLostTest, AMachineLostHoldingTheLockIsRolledBackByTheStationsOnTheOthers) {
  const uint64_t seed = support::SeedFromEnvironment("DOVETAL_SEED", "machine lost test");
  SCOPED_TRACE("seed " + std::to_string(seed));
  ASSERT_TRUE(CreateStreamDatabase(OnMachine('A') + "DB"));
  Model model = InitialModel();
  IsamFile* survivors[2] = {OpenStationAt(1, OnMachine('A') + "DB", false, true), nullptr};
  ASSERT_TRUE(IsamStatus.ok) << "station 1 open " << IsamStatus.code;
  survivors[1] = OpenStationAt(2, OnMachine('B') + "DB", false, true);
  ASSERT_TRUE(IsamStatus.ok) << "station 2 open " << IsamStatus.code;
  const std::string log = dir.path + "calls.log";
  support::WriteFileBytes(log, {});
  const int logFd = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(logFd, 0);

  std::mt19937 moments(static_cast<uint32_t>(seed));
  long calls = 0;
  int journalsRolledBack = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const support::ExtraMachine machine = support::MountExtraMachine("lost" + std::to_string(round));
    ASSERT_GT(machine.client, 0) << "the volume could not be mounted once more";
    pid_t victim = StartKilledStation(machine.dir + volumeDir + "DB", dir.path, seed);
    const bool locked = KilledStationLocked(dir.path, 30000);
    IsamFile* recovering = survivors[round % 2];
    IsamFile* other = survivors[1 - round % 2];
    if (locked) {
      IsamReadLock(recovering);
      EXPECT_EQ(IsamErrorClass(), 2) << "a read lock beside the victim's exclusive lock: " << IsamStatus.code;
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, kLongestMomentMs * 1000)(moments)));
    }
    const bool victimRunning = waitpid(victim, nullptr, WNOHANG) == 0;
    support::LoseMachine(machine);
    kill(victim, SIGKILL);
    const std::vector<int> ended = support::WaitForHelpers({victim}, 30000);
    support::UnmountMachine(machine);
    ASSERT_TRUE(locked && victimRunning) << "the victim " << (locked ? "failed" : "never locked") << "\n"
                                         << KilledStationOutput(dir.path);
    ASSERT_NE(ended[0], -1) << "the victim never ended";
    if (FileSize(OnMachine('A') + "DB.DIA") > 1) ++journalsRolledBack;

    Retrying([&] { IsamReadLock(recovering); });
    ASSERT_TRUE(IsamStatus.ok) << "read lock after the loss " << IsamStatus.code;
    std::vector<uint8_t> dia = support::ReadFileBytes(OnMachine('B') + "DB.DIA");
    ASSERT_EQ(dia.size(), 254u);
    EXPECT_EQ(platform::ReadU16(&dia[1]), 2000);
    for (const std::string& finding : CheckDatabase(*recovering)) ADD_FAILURE() << finding;
    Model found = ReadBack(recovering);
    IsamUnlock(recovering);
    ASSERT_TRUE(FoundFinishedCalls(log, seed, calls, model, found))
        << "the database is neither before nor after call " << calls;

    Retrying([&] { IsamLock(other); });
    ASSERT_TRUE(IsamStatus.ok) << "exclusive lock after the loss " << IsamStatus.code;
    MakeAndLogCalls(other, seed, calls, kSurvivorCalls, model, logFd);
    if (HasFatalFailure()) return;
    calls += kSurvivorCalls;
    IsamUnlock(other);
    ASSERT_TRUE(IsamStatus.ok) << "unlock " << IsamStatus.code;
    Retrying([&] { IsamReadLock(recovering); });
    ASSERT_TRUE(IsamStatus.ok) << "read lock after the other station's calls " << IsamStatus.code;
    EXPECT_TRUE(ReadBack(recovering) == model) << "the other machine's calls are not all seen";
    IsamUnlock(recovering);
  }
  close(logFd);
  std::printf("%d of %d lost machines left a journal, after %ld calls\n", journalsRolledBack, kRounds, calls);
  EXPECT_GT(journalsRolledBack, 0);
}

}  // namespace
}  // namespace cluster_test

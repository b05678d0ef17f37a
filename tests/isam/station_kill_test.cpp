// A station killed while it holds the exclusive lock, in journal mode. The
// victim (killed_station.h) takes the exclusive lock and makes the kill
// tests' stream of key and record calls under it, logging each call it
// finished, until it is killed with SIGKILL at a random moment. Its journal may then hold the before-images of
// the call under way; the dialog area is gone. The next station to take a
// lock (station 1, open all along, its pages cached) finds the area invalid,
// rolls the journal back and marks every slot; the checker finds nothing, and
// the keys and records are those of the finished calls, or of the finished
// calls and the one that was under way. Then the next victim goes on.
//
// The calls follow from a seed (printed; DOVETAL_SEED gives one); the moments
// of the kills do not.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "support/workloads/call_stream.h"
#include "isam/check/checker.h"
#include "support/workloads/killed_station.h"
#include "multi_user_fixture.h"
#include "support/random_seed.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int kRounds = 40;

class StationKillTest : public MultiUserTest {};

TEST_F(StationKillTest, AStationKilledHoldingTheLockIsRolledBackByTheNextOne) {
  const uint64_t seed = support::SeedFromEnvironment("DOVETAL_SEED", "station kill test");
  SCOPED_TRACE("seed " + std::to_string(seed));
  ASSERT_TRUE(CreateStreamDatabase(Name()));
  Model model = InitialModel();
  IsamFile* station = OpenStation(1, false, true);
  ASSERT_TRUE(IsamStatus.ok);
  const std::string log = dir.path + "calls.log";
  support::WriteFileBytes(log, {});

  std::mt19937 moments(static_cast<uint32_t>(seed));
  long calls = 0;
  int journalsPlayedBack = 0;
  for (int round = 0; round < kRounds; ++round) {
    pid_t victim = StartKilledStation(Name(), dir.path, seed);
    ASSERT_TRUE(KilledStationLocked(dir.path, 2000)) << "round " << round << ": the victim never locked";
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(moments)));
    kill(victim, SIGKILL);
    int status = 0;
    waitpid(victim, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the victim failed\n" << KilledStationOutput(dir.path);
    if (Bytes("DB.DIA").size() > 1) ++journalsPlayedBack;

    IsamReadLock(station);
    ASSERT_TRUE(IsamStatus.ok) << "round " << round << ": read lock " << IsamStatus.code;
    std::vector<uint8_t> dia = Bytes("DB.DIA");
    ASSERT_EQ(dia.size(), 254u) << "round " << round;
    EXPECT_EQ(platform::ReadU16(&dia[1]), 2000);
    for (const std::string& finding : CheckDatabase(*station)) ADD_FAILURE() << "round " << round << ": " << finding;
    Model found = ReadBack(station);
    IsamUnlock(station);
    ASSERT_TRUE(FoundFinishedCalls(log, seed, calls, model, found))
        << "round " << round << ": the database is neither before nor after call " << calls;
  }
  std::printf("%d of %d kills left a journal, after %ld calls\n", journalsPlayedBack, kRounds, calls);
  EXPECT_GT(journalsPlayedBack, 0);
}

}  // namespace
}  // namespace isam_test

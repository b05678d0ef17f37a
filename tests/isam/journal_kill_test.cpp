// Killing a process in the middle of journaled changes. A child (this test
// binary run again in its helper mode) makes a long stream of key adds and
// deletes and record adds, puts and deletes on a database in journal mode,
// logging the number of every call it finished, until it is killed with
// SIGKILL at a random moment. After each kill the database opens (playing
// the journal back), the checker finds nothing, and the keys and records are
// those of the finished calls, or of the finished calls and the one that
// was under way: never anything between. Then the next child goes on.
//
// The stream is the same for a seed (printed; DOVETAL_KILL_SEED replays it),
// the moments of the kills are not. DOVETAL_KILL_ROUNDS sets their number.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "support/workloads/call_stream.h"
#include "engine_fixture.h"
#include "support/random_seed.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int kDefaultRounds = 300;
constexpr long kCallsPerChild = 2000;  // a child that is never killed ends here

const char* const kChildDirVariable = "DOVETAL_KILL_CHILD_DIR";
const char* const kChildSeedVariable = "DOVETAL_KILL_CHILD_SEED";
const char* const kChildReadyVariable = "DOVETAL_KILL_CHILD_READY_FD";

// The child: replays the log into its model, opens the database, tells the
// parent it is ready and makes calls until it is killed.
TEST(JournalKillChild, MakesCallsUntilKilled) {
  const char* dir = std::getenv(kChildDirVariable);
  if (dir == nullptr) GTEST_SKIP() << "the kill test's child; runs only when that test starts it";
  uint64_t seed = std::strtoull(std::getenv(kChildSeedVariable), nullptr, 10);
  int ready = std::atoi(std::getenv(kChildReadyVariable));
  std::string log = std::string(dir) + "calls.log";
  long calls = 0;
  Model model = ModelOfLoggedCalls(log, seed, calls);

  IsamInit(0, 0x40000000, 0);
  IsamFile* file = nullptr;
  IsamOpen(file, std::string(dir) + "DB", false, false, true, false);
  ASSERT_TRUE(IsamStatus.ok) << "child open " << IsamStatus.code;
  int logFd = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(logFd, 0);
  ASSERT_EQ(write(ready, "r", 1), 1);
  MakeAndLogCalls(file, seed, calls, kCallsPerChild, model, logFd);
  if (HasFatalFailure()) return;
  IsamClose(file);
  IsamExit();
}

class JournalKillTest : public EngineTest {
 protected:
  // Starts the child and returns its process id once it is ready, or -1.
  pid_t StartChild(uint64_t seed) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    std::string errors = dir.path + "child.err";
    pid_t child = fork();
    if (child == 0) {
      fcntl(pipeFds[1], F_SETFD, 0);  // the ready pipe stays open across exec
      int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errorFd >= 0) {
        dup2(errorFd, 1);
        dup2(errorFd, 2);
      }
      setenv(kChildDirVariable, dir.path.c_str(), 1);
      setenv(kChildSeedVariable, std::to_string(seed).c_str(), 1);
      setenv(kChildReadyVariable, std::to_string(pipeFds[1]).c_str(), 1);
      execl("/proc/self/exe", "journal-kill-child", "--gtest_filter=JournalKillChild.MakesCallsUntilKilled",
            static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    close(pipeFds[1]);
    pollfd ready{pipeFds[0], POLLIN, 0};
    char byte = 0;
    bool started = child > 0 && poll(&ready, 1, 20000) == 1 && read(pipeFds[0], &byte, 1) == 1;
    close(pipeFds[0]);
    if (child > 0 && !started) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      return -1;
    }
    return child;
  }

  std::string ChildErrors() const { return support::ReadFileText(dir.path + "child.err"); }
};

TEST_F(JournalKillTest, EveryKillLeavesTheCallsBeforeOrAfterTheOneUnderWay) {
  const uint64_t seed = support::SeedFromEnvironment("DOVETAL_KILL_SEED", "kill test");
  int rounds = kDefaultRounds;
  if (const char* given = std::getenv("DOVETAL_KILL_ROUNDS")) rounds = std::atoi(given);
  SCOPED_TRACE("seed " + std::to_string(seed));

  Model model = InitialModel();
  ASSERT_TRUE(CreateStreamDatabase(Name()));
  IsamFile* file = nullptr;
  std::string log = dir.path + "calls.log";
  support::WriteFileBytes(log, {});

  std::mt19937 moments(static_cast<uint32_t>(seed));
  long calls = 0;
  int killed = 0;
  for (int round = 0; round < rounds; ++round) {
    pid_t child = StartChild(seed);
    ASSERT_GT(child, 0) << "round " << round << ": the child did not start\n" << ChildErrors();
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(moments)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ++killed;
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "round " << round << ": the child failed\n" << ChildErrors();

    IsamOpen(file, Name(), false, false, true, false);
    ASSERT_TRUE(IsamStatus.ok) << "round " << round << ": open " << IsamStatus.code;
    for (const std::string& finding : CheckDatabase(*file)) ADD_FAILURE() << "round " << round << ": " << finding;
    Model found = ReadBack(file);
    IsamClose(file);
    ASSERT_TRUE(IsamStatus.ok);
    EXPECT_EQ(Bytes("DB.DIA").size(), 1u);
    ASSERT_TRUE(FoundFinishedCalls(log, seed, calls, model, found))
        << "round " << round << ": the database is neither before nor after call " << calls;
  }
  std::printf("%d kills after %ld calls\n", killed, calls);
  EXPECT_GT(killed, rounds / 2);
}

}  // namespace
}  // namespace isam_test

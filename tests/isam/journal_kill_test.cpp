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
#include <map>
#include <random>
#include <set>
#include <thread>

#include "engine_fixture.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int kRecordLength = 32;
constexpr KeySpec kKeys[10] = {{8, 0}, {8, 1}};  // unique; with duplicates
constexpr int kDefaultRounds = 300;
constexpr long kCallsPerChild = 2000;  // a child that is never killed ends here

const char* const kChildDirVariable = "DOVETAL_KILL_CHILD_DIR";
const char* const kChildSeedVariable = "DOVETAL_KILL_CHILD_SEED";
const char* const kChildReadyVariable = "DOVETAL_KILL_CHILD_READY_FD";

std::string UniqueKey(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "U%06d", number);
  return text;
}

std::string DuplicateKey(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "D%02d", number);
  return text;
}

std::vector<uint8_t> RecordBytes(uint32_t value) {
  std::vector<uint8_t> record(kRecordLength, static_cast<uint8_t>('A' + value % 26));
  platform::WriteU32(record.data(), value);
  return record;
}

// What the database holds, as the calls made so far leave it.
struct Model {
  std::set<std::string> unique;                          // key 1, reference = the key's number
  std::set<std::pair<std::string, int32_t>> duplicates;  // key 2
  std::map<int32_t, std::vector<uint8_t>> records;       // live records
  std::vector<int32_t> freeRecords;                      // the deleted-record chain, head last
  int32_t allocCount = 0;
  bool operator==(const Model&) const = default;
};

// Key 1 starts with 1500 entries (a root over some 48 leaves), key 2 with
// 300, the data file with 100 records.
Model InitialModel() {
  Model model;
  for (int i = 1; i <= 1500; ++i) model.unique.insert(UniqueKey(i * 40));
  for (int i = 1; i <= 300; ++i) model.duplicates.insert({DuplicateKey(i % 40), i});
  for (int i = 1; i <= 100; ++i) model.records[i] = RecordBytes(static_cast<uint32_t>(i));
  model.allocCount = 100;
  return model;
}

struct Call {
  enum Kind { kAddUnique, kDeleteUnique, kAddDuplicate, kDeleteDuplicate, kAddRecord, kPutRecord, kDeleteRecord };
  Kind kind;
  std::string key;
  int32_t reference = 0;
  std::vector<uint8_t> record;
};

template <typename Set>
auto Pick(const Set& set, std::mt19937& random) {
  auto it = set.begin();
  std::advance(it, std::uniform_int_distribution<size_t>(0, set.size() - 1)(random));
  return *it;
}

// Call `index` of the stream, chosen from the model it meets.
Call CallOf(uint64_t seed, long index, const Model& model) {
  std::mt19937 random(static_cast<uint32_t>(seed * 1000003u + static_cast<uint64_t>(index)));
  int draw = std::uniform_int_distribution<int>(0, 99)(random);
  uint32_t value = static_cast<uint32_t>(random());
  if (draw < 30 || (draw < 45 && model.unique.empty())) {
    int number = std::uniform_int_distribution<int>(1, 60000)(random);
    return {Call::kAddUnique, UniqueKey(number), number, {}};
  }
  if (draw < 45) {
    std::string key = Pick(model.unique, random);
    return {Call::kDeleteUnique, key, std::atoi(key.c_str() + 1), {}};
  }
  if (draw < 60 || (draw < 70 && model.duplicates.empty()))
    return {Call::kAddDuplicate, DuplicateKey(static_cast<int>(value % 40)), static_cast<int32_t>(value % 100000 + 1), {}};
  if (draw < 70) {
    auto [key, reference] = Pick(model.duplicates, random);
    return {Call::kDeleteDuplicate, key, reference, {}};
  }
  if (draw < 82 || model.records.empty()) return {Call::kAddRecord, {}, 0, RecordBytes(value)};
  int32_t number = Pick(model.records, random).first;
  if (draw < 90) return {Call::kPutRecord, {}, number, RecordBytes(value)};
  return {Call::kDeleteRecord, {}, number, {}};
}

// The model after the call. Adds of an entry that is there and deletes of
// one that is not change nothing (the engine refuses them).
void Apply(const Call& call, Model& model) {
  switch (call.kind) {
    case Call::kAddUnique: model.unique.insert(call.key); break;
    case Call::kDeleteUnique: model.unique.erase(call.key); break;
    case Call::kAddDuplicate: model.duplicates.insert({call.key, call.reference}); break;
    case Call::kDeleteDuplicate: model.duplicates.erase({call.key, call.reference}); break;
    case Call::kAddRecord: {
      int32_t number = model.allocCount + 1;
      if (!model.freeRecords.empty()) {
        number = model.freeRecords.back();
        model.freeRecords.pop_back();
      } else {
        ++model.allocCount;
      }
      model.records[number] = call.record;
      break;
    }
    case Call::kPutRecord: model.records[call.reference] = call.record; break;
    case Call::kDeleteRecord:
      model.records.erase(call.reference);
      model.freeRecords.push_back(call.reference);
      break;
  }
}

// Makes the call; false with a text when the engine answered otherwise than
// the model says.
bool Make(IsamFile* file, const Call& call, const Model& model, std::string& why) {
  int16_t refused = 0;
  switch (call.kind) {
    case Call::kAddUnique:
      IndexAdd(file, 1, call.reference, call.key);
      if (model.unique.count(call.key)) refused = kDuplicateKey;
      break;
    case Call::kDeleteUnique: IndexDelete(file, 1, call.reference, call.key); break;
    case Call::kAddDuplicate:
      IndexAdd(file, 2, call.reference, call.key);
      if (model.duplicates.count({call.key, call.reference})) refused = kDuplicateKey;
      break;
    case Call::kDeleteDuplicate: IndexDelete(file, 2, call.reference, call.key); break;
    case Call::kAddRecord: {
      int32_t number = 0;
      RecordAdd(file, number, call.record.data());
      int32_t expected = model.freeRecords.empty() ? model.allocCount + 1 : model.freeRecords.back();
      if (IsamStatus.ok && number != expected) {
        why = "record " + std::to_string(number) + " added, expected " + std::to_string(expected);
        return false;
      }
      break;
    }
    case Call::kPutRecord: RecordPut(file, call.reference, call.record.data(), false); break;
    case Call::kDeleteRecord: RecordDelete(file, call.reference); break;
  }
  bool answered = refused == 0 ? IsamStatus.ok : IsamStatus.code == refused;
  if (!answered) why = "call kind " + std::to_string(call.kind) + " answered " + std::to_string(IsamStatus.code);
  return answered;
}

// Reads the database back through the engine.
Model ReadBack(IsamFile* file) {
  Model model;
  for (const auto& entry : KeyEntries(file, 1)) model.unique.insert(entry.first);
  for (const auto& entry : KeyEntries(file, 2)) model.duplicates.insert(entry);
  model.allocCount = file->keys[0].allocCount;
  std::set<int32_t> deleted;
  std::vector<uint8_t> record(kRecordLength);
  for (int32_t next = file->keys[0].freeHead; next != -1 && deleted.insert(next).second;) {
    model.freeRecords.insert(model.freeRecords.begin(), next);
    RecordGet(file, next, record.data(), false);
    if (!IsamStatus.ok) break;
    next = platform::ReadI32(record.data());
  }
  for (int32_t number = 1; number <= model.allocCount; ++number) {
    if (deleted.count(number)) continue;
    RecordGet(file, number, record.data(), false);
    model.records[number] = record;
  }
  return model;
}

long CallsLogged(const std::string& log) {
  std::ifstream in(log);
  long calls = 0;
  for (std::string line; std::getline(in, line);) ++calls;
  return calls;
}

void LogCall(int fd, long index) {
  std::string line = std::to_string(index) + "\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(4);
}

// The child: replays the log into its model, opens the database, tells the
// parent it is ready and makes calls until it is killed.
TEST(JournalKillChild, MakesCallsUntilKilled) {
  const char* dir = std::getenv(kChildDirVariable);
  if (dir == nullptr) GTEST_SKIP() << "the kill test's child; runs only when that test starts it";
  uint64_t seed = std::strtoull(std::getenv(kChildSeedVariable), nullptr, 10);
  int ready = std::atoi(std::getenv(kChildReadyVariable));
  std::string log = std::string(dir) + "calls.log";
  long calls = CallsLogged(log);
  Model model = InitialModel();
  for (long index = 0; index < calls; ++index) Apply(CallOf(seed, index, model), model);

  IsamInit(0, 0x40000000, 0);
  IsamFile* file = nullptr;
  IsamOpen(file, std::string(dir) + "DB", false, false, true, false);
  ASSERT_TRUE(IsamStatus.ok) << "child open " << IsamStatus.code;
  int logFd = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(logFd, 0);
  ASSERT_EQ(write(ready, "r", 1), 1);
  for (long index = calls; index < calls + kCallsPerChild; ++index) {
    Call call = CallOf(seed, index, model);
    std::string why;
    ASSERT_TRUE(Make(file, call, model, why)) << "call " << index << ": " << why;
    Apply(call, model);
    LogCall(logFd, index);
  }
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

  std::string ChildErrors() const {
    std::vector<uint8_t> bytes = support::ReadFileBytes(dir.path + "child.err");
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(JournalKillTest, EveryKillLeavesTheCallsBeforeOrAfterTheOneUnderWay) {
  uint64_t seed = std::random_device{}();
  if (const char* given = std::getenv("DOVETAL_KILL_SEED")) seed = std::strtoull(given, nullptr, 10);
  int rounds = kDefaultRounds;
  if (const char* given = std::getenv("DOVETAL_KILL_ROUNDS")) rounds = std::atoi(given);
  std::printf("kill test seed %llu (DOVETAL_KILL_SEED replays the calls)\n", static_cast<unsigned long long>(seed));
  SCOPED_TRACE("seed " + std::to_string(seed));

  Model model = InitialModel();
  IsamCreate(Name(), kRecordLength, 2, kKeys);
  IsamFile* file = nullptr;
  IsamOpen(file, Name(), false, false, false, false);
  ASSERT_TRUE(IsamStatus.ok);
  for (const std::string& key : model.unique) IndexAdd(file, 1, std::atoi(key.c_str() + 1), key);
  for (const auto& [key, reference] : model.duplicates) IndexAdd(file, 2, reference, key);
  for (const auto& [number, record] : model.records) {
    int32_t added = 0;
    RecordAdd(file, added, record.data());
  }
  IsamClose(file);
  ASSERT_TRUE(IsamStatus.ok);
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

    long logged = CallsLogged(log);
    for (; calls < logged; ++calls) Apply(CallOf(seed, calls, model), model);
    Model withCallUnderWay = model;
    Apply(CallOf(seed, calls, model), withCallUnderWay);

    IsamOpen(file, Name(), false, false, true, false);
    ASSERT_TRUE(IsamStatus.ok) << "round " << round << ": open " << IsamStatus.code;
    for (const std::string& finding : CheckDatabase(*file)) ADD_FAILURE() << "round " << round << ": " << finding;
    Model found = ReadBack(file);
    IsamClose(file);
    ASSERT_TRUE(IsamStatus.ok);
    EXPECT_EQ(Bytes("DB.DIA").size(), 1u);
    if (found == withCallUnderWay && !(found == model)) {
      // The call was finished but not yet logged: it counts as made.
      std::ofstream(log, std::ios::app) << calls << "\n";
      model = withCallUnderWay;
      ++calls;
    } else {
      ASSERT_TRUE(found == model) << "round " << round << ": the database is neither before nor after call " << calls;
    }
  }
  std::printf("%d kills after %ld calls\n", killed, calls);
  EXPECT_GT(killed, rounds / 2);
}

}  // namespace
}  // namespace isam_test

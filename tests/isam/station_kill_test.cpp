// A station killed while it holds the exclusive lock, in journal mode. The
// victim (this test binary run again as station 7) takes the exclusive lock
// and makes key adds and deletes under it, logging each call it finished,
// until it is killed with SIGKILL at a random moment. Its journal then holds
// the before-images of the call under way and the dialog area is gone. The
// next station to take a lock (station 1, open all along, its pages cached)
// finds the area invalid, rolls the journal back and marks every slot; the
// checker finds nothing, and the keys are those of the finished calls, or of
// the finished calls and the one that was under way. Then the next victim
// goes on from there.
//
// The calls follow from a seed (printed; DOVETAL_SEED gives one); the moments
// of the kills do not.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "isam/checker.h"
#include "multi_user_fixture.h"
#include "support/helper_process.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr KeySpec kVictimKeys[10] = {{8, 0}, {8, 1}};  // unique; with duplicates
constexpr int kRounds = 40;
constexpr long kCallsPerVictim = 100000;  // more than any victim lives to make
constexpr uint16_t kVictimStation = 7;

const char* const kDirVariable = "DOVETAL_VICTIM_DIR";
const char* const kSeedVariable = "DOVETAL_VICTIM_SEED";

// The keys the calls made so far leave.
struct Model {
  std::set<std::string> unique;                          // key 1
  std::set<std::pair<std::string, int32_t>> duplicates;  // key 2
  bool operator==(const Model&) const = default;
};

std::string Key(char kind, int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%06d", kind, number);
  return text;
}

// 1200 entries in key 1 (a root over some forty leaves), 200 in key 2.
Model InitialModel() {
  Model model;
  for (int i = 1; i <= 1200; ++i) model.unique.insert(Key('U', i * 50));
  for (int i = 1; i <= 200; ++i) model.duplicates.insert({Key('D', i % 30), i});
  return model;
}

struct Call {
  bool add;
  int keyNumber;
  std::string key;
  int32_t reference;
};

template <typename Set>
auto Pick(const Set& set, std::mt19937& random) {
  auto it = set.begin();
  std::advance(it, std::uniform_int_distribution<size_t>(0, set.size() - 1)(random));
  return *it;
}

// Call `index` of the stream, chosen from the model it meets.
Call CallOf(uint32_t seed, long index, const Model& model) {
  std::mt19937 random(seed * 1000003u + static_cast<uint32_t>(index));
  int draw = std::uniform_int_distribution<int>(0, 99)(random);
  if (draw < 35 || model.unique.empty()) {
    int number = std::uniform_int_distribution<int>(1, 60000)(random);
    return {true, 1, Key('U', number), number};
  }
  if (draw < 60) {
    std::string key = Pick(model.unique, random);
    return {false, 1, key, std::atoi(key.c_str() + 1)};
  }
  if (draw < 80 || model.duplicates.empty())
    return {true, 2, Key('D', static_cast<int>(random() % 30)), static_cast<int32_t>(random() % 100000 + 1)};
  auto [key, reference] = Pick(model.duplicates, random);
  return {false, 2, key, reference};
}

// An add of an entry that is there changes nothing (the engine refuses it).
void Apply(const Call& call, Model& model) {
  if (call.keyNumber == 1) {
    if (call.add)
      model.unique.insert(call.key);
    else
      model.unique.erase(call.key);
  } else if (call.add) {
    model.duplicates.insert({call.key, call.reference});
  } else {
    model.duplicates.erase({call.key, call.reference});
  }
}

bool Make(IsamFile* file, const Call& call, const Model& model) {
  if (call.add)
    IndexAdd(file, call.keyNumber, call.reference, call.key);
  else
    IndexDelete(file, call.keyNumber, call.reference, call.key);
  bool known = call.keyNumber == 1 ? model.unique.count(call.key) > 0
                                   : model.duplicates.count({call.key, call.reference}) > 0;
  return call.add && known ? IsamStatus.code == kDuplicateKey : IsamStatus.ok;
}

long CallsLogged(const std::string& log) {
  std::ifstream in(log);
  long calls = 0;
  for (std::string line; std::getline(in, line);) ++calls;
  return calls;
}

Model ReadBack(IsamFile* file) {
  Model model;
  for (const auto& entry : KeyEntries(file, 1)) model.unique.insert(entry.first);
  for (const auto& entry : KeyEntries(file, 2)) model.duplicates.insert(entry);
  return model;
}

// The victim: replays the log into its model, takes the exclusive lock,
// says so with a "locked" file and makes calls until it is killed.
TEST(KilledStation, MakesCallsUnderTheLockUntilKilled) {
  const std::string dir = support::HelperSetting(kDirVariable);
  if (dir.empty()) GTEST_SKIP() << "the victim of the station kill test; runs only when that test starts it";
  const uint32_t seed = static_cast<uint32_t>(std::stoul(support::HelperSetting(kSeedVariable)));
  const std::string log = dir + "calls.log";
  const long calls = CallsLogged(log);
  Model model = InitialModel();
  for (long index = 0; index < calls; ++index) Apply(CallOf(seed, index, model), model);
  stationNumber = kVictimStation;
  IsamInit(kFileSharingKind, 0x40000000, 0);
  IsamFile* file = nullptr;
  IsamOpen(file, dir + "DB", false, false, true, true);
  ASSERT_TRUE(IsamStatus.ok) << "victim open " << IsamStatus.code;
  IsamLock(file);
  ASSERT_TRUE(IsamStatus.ok) << "victim lock " << IsamStatus.code;
  std::ofstream logOut(log, std::ios::app);
  std::ofstream(dir + "locked") << calls << std::endl;
  for (long index = calls; index < calls + kCallsPerVictim; ++index) {
    Call call = CallOf(seed, index, model);
    ASSERT_TRUE(Make(file, call, model)) << "call " << index << " answered " << IsamStatus.code;
    Apply(call, model);
    logOut << index << std::endl;
  }
}

class StationKillTest : public MultiUserTest {};

TEST_F(StationKillTest, AStationKilledHoldingTheLockIsRolledBackByTheNextOne) {
  uint32_t seed = std::random_device{}();
  if (const char* given = std::getenv("DOVETAL_SEED")) seed = static_cast<uint32_t>(std::stoul(given));
  std::printf("station kill test seed %u (DOVETAL_SEED gives the calls)\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  IsamCreate(Name(), 32, 2, kVictimKeys);
  IsamFile* station = OpenStation(1, false, true);
  ASSERT_TRUE(IsamStatus.ok);
  Model model = InitialModel();
  IsamLock(station);
  for (const std::string& key : model.unique) IndexAdd(station, 1, std::atoi(key.c_str() + 1), key);
  for (const auto& [key, reference] : model.duplicates) IndexAdd(station, 2, reference, key);
  IsamUnlock(station);
  ASSERT_TRUE(IsamStatus.ok);
  const std::string log = dir.path + "calls.log";
  support::WriteFileBytes(log, {});

  std::mt19937 moments(seed);
  long calls = 0;
  int journalsPlayedBack = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::remove((dir.path + "locked").c_str());
    pid_t victim = support::StartHelperProcess("KilledStation.MakesCallsUnderTheLockUntilKilled",
                                               {{kDirVariable, dir.path}, {kSeedVariable, std::to_string(seed)}},
                                               dir.path + "victim.out");
    for (int wait = 0; wait < 2000 && !support::PathExists(dir.path + "locked"); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(support::PathExists(dir.path + "locked")) << "round " << round << ": the victim never locked";
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(moments)));
    kill(victim, SIGKILL);
    int status = 0;
    waitpid(victim, &status, 0);
    const std::vector<uint8_t> output = support::ReadFileBytes(dir.path + "victim.out");
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the victim failed\n"
                                     << std::string(output.begin(), output.end());
    if (Bytes("DB.DIA").size() > 1) ++journalsPlayedBack;

    IsamReadLock(station);
    ASSERT_TRUE(IsamStatus.ok) << "round " << round << ": read lock " << IsamStatus.code;
    std::vector<uint8_t> dia = Bytes("DB.DIA");
    ASSERT_EQ(dia.size(), 254u) << "round " << round;
    EXPECT_EQ(platform::ReadU16(&dia[1]), 2000);
    for (const std::string& finding : CheckDatabase(*station)) ADD_FAILURE() << "round " << round << ": " << finding;
    long logged = CallsLogged(log);
    for (; calls < logged; ++calls) Apply(CallOf(seed, calls, model), model);
    Model withCallUnderWay = model;
    Apply(CallOf(seed, calls, model), withCallUnderWay);
    Model found = ReadBack(station);
    IsamUnlock(station);
    if (found == withCallUnderWay && !(found == model)) {
      // Finished but not yet logged: it counts as made.
      std::ofstream(log, std::ios::app) << calls << std::endl;
      model = withCallUnderWay;
      ++calls;
    } else {
      ASSERT_TRUE(found == model) << "round " << round << ": the keys are neither before nor after call " << calls;
    }
  }
  std::printf("%d of %d kills left a journal, after %ld calls\n", journalsPlayedBack, kRounds, calls);
  EXPECT_GT(journalsPlayedBack, 0);
}

}  // namespace
}  // namespace isam_test

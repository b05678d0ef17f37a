#include "support/workloads/station_workload.h"

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "isam/multi_user_fixture.h"
#include "isam/check/checker.h"
#include "platform/clock.h"
#include "support/helper_process.h"
#include "support/random_seed.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int32_t kRecordLength = 40;  // records of up to 180 bytes take up to 6 sections
constexpr KeySpec kStationKeys[10] = {{12, 0}, {4, 1}};  // the name; a group, with duplicates
constexpr int32_t kCounterRecord = 1;

const char* const kRoleVariable = "DOVETAL_STATION_ROLE";  // writer or reader
const char* const kNumberVariable = "DOVETAL_STATION_NUMBER";
const char* const kDatabaseVariable = "DOVETAL_STATION_DATABASE";
const char* const kLogDirVariable = "DOVETAL_STATION_LOGS";
const char* const kSeedVariable = "DOVETAL_STATION_SEED";
const char* const kWorkloadVariable = "DOVETAL_STATION_WORKLOAD";

std::string WorkloadText(const StationWorkload& workload) {
  std::ostringstream text;
  text << workload.writers << " " << workload.readers << " " << workload.commitsPerWriter << " "
       << workload.walksPerReader << " " << workload.stationTimeMs << " " << workload.journalMode;
  return text.str();
}

StationWorkload ParseWorkload(const std::string& text) {
  StationWorkload workload;
  std::istringstream(text) >> workload.writers >> workload.readers >> workload.commitsPerWriter >>
      workload.walksPerReader >> workload.stationTimeMs >> workload.journalMode;
  return workload;
}

uint32_t Fnv(const std::string& text, uint32_t hash = 2166136261u) {
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

std::string Group(const std::string& name) {
  char text[8];
  std::snprintf(text, sizeof text, "G%03u", Fnv(name) % 20);
  return text;
}

// "name|version|" and filler that follows from both: a record checks itself.
std::string Payload(const std::string& name, int version) {
  std::string text = name + "|" + std::to_string(version) + "|";
  uint32_t hash = Fnv(text);
  for (uint32_t i = 0, length = hash % 160; i < length; ++i) text += static_cast<char>('a' + (hash >> (i % 24)) % 26);
  return text;
}

bool ParsePayload(const std::string& text, std::string& name, int& version) {
  size_t bar = text.find('|');
  if (bar == std::string::npos) return false;
  name = text.substr(0, bar);
  version = std::atoi(text.c_str() + bar + 1);
  return text == Payload(name, version);
}

// Every status but ok ends the station with the call's name and code.
#define STATION_OK(what) ASSERT_TRUE(IsamStatus.ok) << "station " << number << ": " << what << " " << IsamStatus.code

// The engine's pauses between lock attempts are real but short, so attempts
// come fast; each one is a lock another station held.
int lockWaits = 0;
void ShortDelay(int milliseconds) {
  ++lockWaits;
  std::this_thread::sleep_for(std::chrono::microseconds(milliseconds * 125));
}

// The record at the reference as text (a station's records are at most 600 bytes).
std::string ReadVarRecord(IsamFile* file, int32_t reference) {
  std::string text(600, '\0');
  uint16_t length = static_cast<uint16_t>(text.size());
  VarRecordGet(file, reference, text.data(), length);
  text.resize(length);
  return text;
}

struct Station {
  IsamFile* file = nullptr;
  int number = 0;
  StationWorkload workload;
  std::mt19937 random;
  std::chrono::steady_clock::time_point deadline;
  std::ofstream log;

  // Repeats a call while another station's lock keeps it out; false when
  // the station's time is up.
  template <typename Call>
  bool Retrying(Call call) {
    for (;;) {
      call();
      if (IsamStatus.ok || IsamErrorClass() != 2) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 3000)(random)));
    }
  }

  std::string ReadRecord(int32_t reference) { return ReadVarRecord(file, reference); }

  int32_t Counter() { return std::atoi(ReadRecord(kCounterRecord).c_str()); }
};

// A record found from a random place in key 1, or 0 when key 1 is empty.
int32_t PickRecord(Station& station, std::string& name) {
  char start[16];
  std::snprintf(start, sizeof start, "S%03d-%05d",
                std::uniform_int_distribution<int>(1, station.workload.writers)(station.random),
                std::uniform_int_distribution<int>(0, station.workload.commitsPerWriter)(station.random));
  int32_t reference = 0;
  for (std::string key : {std::string(start), std::string()}) {
    IndexSearch(station.file, 1, reference, key);
    if (IsamStatus.ok) {
      name = key;
      return reference;
    }
  }
  return 0;
}

// Takes the lock `lock` makes (the call named `call`, the lock `held`),
// retrying while another station's lock keeps it out, and reads the counter
// record under it.
void LockAndReadCounter(Station& station, void (*lock)(IsamFile*), const char* call, const char* held,
                        int32_t& counter) {
  const int number = station.number;
  ASSERT_TRUE(station.Retrying([&] { lock(station.file); })) << "station " << number << " never got " << held;
  STATION_OK(call);
  counter = station.Counter();
  STATION_OK("reading the counter");
}

void Commit(Station& station, int commit) {
  const int number = station.number;
  IsamFile* file = station.file;
  int32_t counter = 0;
  ASSERT_NO_FATAL_FAILURE(LockAndReadCounter(station, IsamLock, "IsamLock", "the exclusive lock", counter));
  int draw = std::uniform_int_distribution<int>(0, 99)(station.random);
  std::string name, line;
  int32_t reference = draw < 50 ? 0 : PickRecord(station, name);
  if (reference == 0) {
    char text[16];
    std::snprintf(text, sizeof text, "S%03d-%05d", number, commit);
    name = text;
    const std::string payload = Payload(name, 0);
    uint8_t section[kRecordLength] = {};
    RecordAdd(file, reference, section);
    STATION_OK("RecordAdd");
    VarRecordPut(file, reference, payload.data(), static_cast<uint16_t>(payload.size()));
    STATION_OK("VarRecordPut");
    IndexAdd(file, 1, reference, name);
    STATION_OK("IndexAdd 1");
    IndexAdd(file, 2, reference, Group(name));
    STATION_OK("IndexAdd 2");
    line = "add " + name + " 0";
  } else {
    std::string storedName;
    int version = 0;
    ASSERT_TRUE(ParsePayload(station.ReadRecord(reference), storedName, version) && storedName == name)
        << "station " << number << ": record " << reference << " is not " << name;
    if (draw < 75) {
      IndexDelete(file, 1, reference, name);
      STATION_OK("IndexDelete 1");
      IndexDelete(file, 2, reference, Group(name));
      STATION_OK("IndexDelete 2");
      VarRecordDelete(file, reference);
      STATION_OK("VarRecordDelete");
      line = "delete " + name + " 0";
    } else {
      const std::string payload = Payload(name, version + 1);
      VarRecordPut(file, reference, payload.data(), static_cast<uint16_t>(payload.size()));
      STATION_OK("VarRecordPut");
      line = "put " + name + " " + std::to_string(version + 1);
    }
  }
  const std::string next = std::to_string(counter + 1);
  VarRecordPut(file, kCounterRecord, next.data(), static_cast<uint16_t>(next.size()));
  STATION_OK("writing the counter");
  station.log << counter << " " << line << std::endl;
  IsamUnlock(file);
  STATION_OK("IsamUnlock");
}

void Walk(Station& station) {
  const int number = station.number;
  IsamFile* file = station.file;
  int32_t counter = 0;
  ASSERT_NO_FATAL_FAILURE(LockAndReadCounter(station, IsamReadLock, "IsamReadLock", "its read lock", counter));
  uint32_t hash = Fnv("");
  int count = 0;
  int32_t reference = 0;
  std::string key;
  IndexClear(file, 1);
  for (IndexNext(file, 1, reference, key); IsamStatus.ok; IndexNext(file, 1, reference, key)) {
    std::string name;
    int version = 0;
    std::string text = station.ReadRecord(reference);
    STATION_OK("VarRecordGet");
    ASSERT_TRUE(ParsePayload(text, name, version) && name == key)
        << "station " << number << ": record " << reference << " under " << key << " holds " << text;
    hash = Fnv(name + ":" + std::to_string(version) + ";", hash);
    ++count;
  }
  ASSERT_EQ(IsamStatus.code, kNoNextKey) << "station " << number;
  IsamUnlock(file);
  STATION_OK("IsamUnlock");
  station.log << counter << " " << count << " " << hash << std::endl;
}

std::string StationFile(const std::string& logDir, int number, const char* extension) {
  return logDir + "station" + std::to_string(number) + extension;
}

TEST(StationProcess, Run) {
  const std::string role = support::HelperSetting(kRoleVariable);
  if (role.empty()) GTEST_SKIP() << "a station of the station tests; runs only when such a test starts it";
  const std::string logDir = support::HelperSetting(kLogDirVariable);
  Station station;
  station.number = std::atoi(support::HelperSetting(kNumberVariable).c_str());
  station.workload = ParseWorkload(support::HelperSetting(kWorkloadVariable));
  station.random.seed(static_cast<uint32_t>(std::stoul(support::HelperSetting(kSeedVariable))) + station.number);
  station.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(station.workload.stationTimeMs);
  station.log.open(StationFile(logDir, station.number, ".log"));
  platform::ReplaceDelay(ShortDelay);
  engineSettings.stationNumber = static_cast<uint16_t>(station.number);
  IsamInit(kFileSharingKind, 0x40000000, 0);
  ASSERT_TRUE(IsamStatus.ok);
  const std::string database = support::HelperSetting(kDatabaseVariable);
  ASSERT_TRUE(station.Retrying(
      [&] { IsamOpen(station.file, database, false, false, station.workload.journalMode, true); }));
  ASSERT_TRUE(IsamStatus.ok) << "open " << IsamStatus.code;
  const bool writer = role == "writer";
  const int rounds = writer ? station.workload.commitsPerWriter : station.workload.walksPerReader;
  for (int round = 0; round < rounds; ++round) {
    if (writer)
      Commit(station, round);
    else
      Walk(station);
    if (::testing::Test::HasFatalFailure()) return;
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 500)(station.random)));
  }
  IsamClose(station.file);
  ASSERT_TRUE(IsamStatus.ok) << "close " << IsamStatus.code;
  IsamExit();
  std::ofstream(StationFile(logDir, station.number, ".conflicts")) << lockWaits << std::endl;
}

// What the commits make of the database: name -> version.
using Content = std::map<std::string, int>;

std::pair<int, uint32_t> WalkOf(const Content& content) {
  uint32_t hash = Fnv("");
  for (const auto& [name, version] : content) hash = Fnv(name + ":" + std::to_string(version) + ";", hash);
  return {static_cast<int>(content.size()), hash};
}

std::vector<std::string> LogLines(const std::string& logDir, int station) {
  std::ifstream in(StationFile(logDir, station, ".log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Output(const std::string& logDir, int station) {
  return support::ReadFileText(StationFile(logDir, station, ".out"));
}

void CreateStationDatabase(const std::string& database, bool journalMode) {
  IsamCreate(database, kRecordLength, 2, kStationKeys);
  IsamFile* file = OpenStationAt(kMaxStations, database, false, journalMode);
  ASSERT_TRUE(IsamStatus.ok) << "open " << IsamStatus.code;
  IsamLock(file);
  int32_t counterRecord = 0;
  uint8_t section[kRecordLength] = {};
  RecordAdd(file, counterRecord, section);
  VarRecordPut(file, counterRecord, "0", 1);
  IsamUnlock(file);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  ASSERT_EQ(counterRecord, kCounterRecord);
  IsamClose(file);
  ASSERT_TRUE(IsamStatus.ok) << "close " << IsamStatus.code;
}

// The commits in counter order, each counter once, replayed: the content
// after each of them. Every walk saw one of these states.
void CheckLogs(const StationWorkload& workload, const std::string& logDir, Content& content) {
  std::map<int, std::string> commits;
  for (int number = 1; number <= workload.writers; ++number)
    for (const std::string& line : LogLines(logDir, number)) {
      std::istringstream fields(line);
      int counter = -1;
      fields >> counter;
      ASSERT_TRUE(commits.emplace(counter, line).second) << "counter " << counter << " committed twice";
    }
  ASSERT_EQ(commits.size(), static_cast<size_t>(workload.writers * workload.commitsPerWriter));
  ASSERT_EQ(commits.rbegin()->first, workload.writers * workload.commitsPerWriter - 1);
  std::vector<std::pair<int, uint32_t>> walkAfter = {WalkOf(content)};
  for (const auto& [counter, line] : commits) {
    std::istringstream fields(line);
    int ignored = 0, version = 0;
    std::string op, name;
    fields >> ignored >> op >> name >> version;
    if (op == "add") {
      EXPECT_TRUE(content.emplace(name, 0).second) << line;
    } else if (op == "delete") {
      EXPECT_EQ(content.erase(name), 1u) << line;
    } else {
      EXPECT_EQ(content[name], version - 1) << line;
      content[name] = version;
    }
    walkAfter.push_back(WalkOf(content));
  }
  int walks = 0;
  for (int number = workload.writers + 1; number <= workload.writers + workload.readers; ++number)
    for (const std::string& line : LogLines(logDir, number)) {
      std::istringstream fields(line);
      int counter = -1, count = -1;
      uint32_t hash = 0;
      fields >> counter >> count >> hash;
      ASSERT_TRUE(counter >= 0 && counter < static_cast<int>(walkAfter.size())) << line;
      EXPECT_EQ(std::make_pair(count, hash), walkAfter[static_cast<size_t>(counter)])
          << "station " << number << ": " << line;
      ++walks;
    }
  EXPECT_EQ(walks, workload.readers * workload.walksPerReader);
}

// The database holds the last state, its keys agree and it is sound.
void CheckDatabaseHolds(const std::string& database, const Content& content) {
  IsamFile* file = OpenStationAt(kMaxStations, database, false, false);
  ASSERT_TRUE(IsamStatus.ok) << "open " << IsamStatus.code;
  IsamReadLock(file);
  ASSERT_TRUE(IsamStatus.ok) << "read lock " << IsamStatus.code;
  Content stored;
  std::multiset<std::pair<std::string, int32_t>> groups;
  std::vector<int32_t> live = {kCounterRecord};
  int32_t reference = 0;
  std::string key;
  for (IndexNext(file, 1, reference, key); IsamStatus.ok; IndexNext(file, 1, reference, key)) {
    const std::string text = ReadVarRecord(file, reference);
    std::string name;
    int version = 0;
    ASSERT_TRUE(ParsePayload(text, name, version) && name == key) << key;
    stored[name] = version;
    groups.emplace(Group(name), reference);
    live.push_back(reference);
  }
  EXPECT_EQ(stored, content);
  std::multiset<std::pair<std::string, int32_t>> groupEntries;
  IndexClear(file, 2);
  for (IndexNext(file, 2, reference, key); IsamStatus.ok; IndexNext(file, 2, reference, key))
    groupEntries.emplace(key, reference);
  EXPECT_EQ(groupEntries, groups);
  std::vector<std::string> findings = CheckDatabase(*file);
  CheckSectionChains(*file, live, findings);
  for (const std::string& finding : findings) ADD_FAILURE() << finding;
  IsamUnlock(file);
  IsamClose(file);
  ASSERT_TRUE(IsamStatus.ok) << "close " << IsamStatus.code;
}

}  // namespace

void RunStationsAndCheck(const StationWorkload& workload, const std::vector<std::string>& databases,
                         const std::string& logDir) {
  const auto seed = static_cast<uint32_t>(support::SeedFromEnvironment("DOVETAL_SEED", "station test"));
  SCOPED_TRACE("seed " + std::to_string(seed));
  CreateStationDatabase(databases[0], workload.journalMode);
  if (::testing::Test::HasFatalFailure()) return;

  const int stationCount = workload.writers + workload.readers;
  std::vector<pid_t> stations;
  for (int number = 1; number <= stationCount; ++number) {
    const bool writer = number <= workload.writers;
    const int index = writer ? number - 1 : number - 1 - workload.writers;
    stations.push_back(support::StartHelperProcess(
        "StationProcess.Run",
        {{kRoleVariable, writer ? "writer" : "reader"},
         {kNumberVariable, std::to_string(number)},
         {kDatabaseVariable, databases[static_cast<size_t>(index) % databases.size()]},
         {kLogDirVariable, logDir},
         {kSeedVariable, std::to_string(seed)},
         {kWorkloadVariable, WorkloadText(workload)}},
        StationFile(logDir, number, ".out")));
  }
  std::vector<int> codes = support::WaitForHelpers(stations, workload.stationTimeMs + 30000);
  for (int number = 1; number <= stationCount; ++number)
    ASSERT_EQ(codes[number - 1], 0) << "station " << number << (codes[number - 1] == -1 ? " never ended" : " failed")
                                    << "\n" << Output(logDir, number);

  // The stations met each other's locks.
  int conflicts = 0;
  for (int number = 1; number <= stationCount; ++number) {
    int met = 0;
    std::ifstream(StationFile(logDir, number, ".conflicts")) >> met;
    conflicts += met;
  }
  EXPECT_GT(conflicts, 0);
  std::printf("lock waits %d\n", conflicts);

  Content content;
  CheckLogs(workload, logDir, content);
  if (::testing::Test::HasFatalFailure()) return;
  CheckDatabaseHolds(databases[0], content);
}

}  // namespace isam_test

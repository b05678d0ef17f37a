// The shared pass's holds and windows: the bound chosen from the signs of
// other stations, the end of a batch and of a hold on a clock the test
// moves, a pass driven by those decisions against every node that starts
// its read lock at any millisecond, and the signs the lock of a batch reads
// on a real shared ALLFILES.
#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "file_db_fixture.h"
#include "filedb/pass_batch.h"

namespace filedb_test {
namespace {

using namespace filedb;

TEST(HoldRule, TheBoundIsShortForASecondAfterEachSignOfOtherStations) {
  struct Case {
    std::vector<int64_t> signsAtMs;
    int64_t askedAtMs;
    int64_t bound;
  };
  const std::vector<Case> cases = {
      {{}, 0, kLongHoldMs},
      {{}, 1'000'000, kLongHoldMs},
      {{5000}, 5000, kShortHoldMs},
      {{5000}, 5999, kShortHoldMs},
      {{5000}, 6000, kLongHoldMs},
      {{5000, 5900}, 6899, kShortHoldMs},
      {{5000, 5900}, 6900, kLongHoldMs},
  };
  for (const Case& test : cases) {
    HoldRule rule;
    for (int64_t at : test.signsAtMs) {
      NoteOtherStations(rule, at, true);
      NoteOtherStations(rule, at + 1, false);  // a lock without a sign changes nothing
    }
    EXPECT_EQ(HoldBoundMs(rule, test.askedAtMs), test.bound) << "asked at " << test.askedAtMs;
  }
}

TEST(HoldRule, ABatchEndsSoThatItsLockGoesAtTheBoundAndAHoldSpansItsBatches) {
  HoldRule rule;
  // The first batch of a quiet hold, full of records after 100 ms, takes
  // 40 ms to close: nothing is known of closing yet, and no window follows.
  EXPECT_FALSE(HoldUsedUp(rule, 0, 100));
  EXPECT_FALSE(BatchClosed(rule, 0, 100, 140));
  // The next batch of the hold ends when a close as long brings it to the bound.
  EXPECT_FALSE(HoldUsedUp(rule, 140, 459));
  EXPECT_TRUE(HoldUsedUp(rule, 140, 460));
  EXPECT_TRUE(BatchClosed(rule, 140, 460, 500)) << "the hold is used up: the window is due";
  // The hold after the window starts from nothing.
  EXPECT_FALSE(HoldUsedUp(rule, 628, 1087));
  EXPECT_TRUE(HoldUsedUp(rule, 628, 1088));
  // A sign at a batch's lock cuts the long hold under way short.
  EXPECT_FALSE(BatchClosed(rule, 628, 828, 830));
  NoteOtherStations(rule, 830, true);
  EXPECT_TRUE(HoldUsedUp(rule, 830, 830));
}

// A pass driven by the rule over `records` records of `recordMs` each, at
// most `recordBound` a batch, each batch taking closeMs(batch) to keep its
// changes and let the lock go, with signs(nowMs) at each lock. Returns the
// spans in which it held the exclusive lock, [locked, unlocked).
struct PassScenario {
  const char* name;
  int records;
  int64_t recordMs;
  int recordBound;
  std::function<int64_t(int batch)> closeMs;
  std::function<bool(int64_t nowMs)> signs;
  int mostTriesRefused;  // before a node's first try that finds no hold
};

using Holds = std::vector<std::pair<int64_t, int64_t>>;

Holds SimulatePass(const PassScenario& scenario) {
  Holds holds;
  HoldRule rule;
  int64_t now = 0;
  for (int batch = 0, records = scenario.records; records > 0; ++batch) {
    const int64_t lockedAt = now;
    NoteOtherStations(rule, now, scenario.signs(now));
    int inBatch = 0;
    do {
      now += scenario.recordMs;
      --records;
    } while (records > 0 && ++inBatch < scenario.recordBound && !HoldUsedUp(rule, lockedAt, now));
    const int64_t closingAt = now;
    now += scenario.closeMs(batch);
    holds.emplace_back(lockedAt, now);
    if (BatchClosed(rule, lockedAt, closingAt, now)) now += kWindowMs;
  }
  return holds;
}

// A node's read lock: a try every 64 ms step, twelve in all (768 ms).
constexpr int kStepMs = 64;
constexpr int kReadLockTries = 768 / kStepMs;

struct NodeLuck {
  int leastFreeTries = kReadLockTries;  // of the twelve, those that find no hold
  int mostRefusedFirst = 0;             // tries refused before the first free one
};

// Over nodes whose read lock starts at every millisecond of the pass.
NodeLuck LuckOfEveryNode(const Holds& holds) {
  NodeLuck luck;
  size_t first = 0;
  for (int64_t start = 0; start < holds.back().second; ++start) {
    while (holds[first].second <= start) ++first;
    int free = 0;
    int refusedFirst = -1;
    size_t hold = first;
    for (int attempt = 0; attempt < kReadLockTries; ++attempt) {
      const int64_t at = start + int64_t{attempt} * kStepMs;
      while (hold < holds.size() && holds[hold].second <= at) ++hold;
      if (hold < holds.size() && holds[hold].first <= at) continue;
      ++free;
      if (refusedFirst < 0) refusedFirst = attempt;
    }
    luck.leastFreeTries = std::min(luck.leastFreeTries, free);
    luck.mostRefusedFirst = std::max(luck.mostRefusedFirst, refusedFirst < 0 ? kReadLockTries : refusedFirst);
  }
  return luck;
}

// Two free tries whatever a node's phase: one of its pauses may run late.
// While nodes are about, a node on a local disk waits at most four steps.
TEST(HoldRule, EveryNodeHasTwoTriesInAWindowWhateverItsLuck) {
  const auto never = [](int64_t) { return false; };
  const auto always = [](int64_t) { return true; };
  // Nodes seen for a stretch, then not for longer than the quiet time.
  const auto comeAndGo = [](int64_t nowMs) { return nowMs % 5000 < 1500; };
  const auto steady = [](int64_t ms) { return [ms](int) { return ms; }; };
  // Commits that alternate between short and long, as on a slow volume.
  const auto uneven = [](int batch) { return batch % 2 == 0 ? int64_t{5} : int64_t{55}; };
  // In journal mode on a local disk, records of no measurable time: the
  // batches end full, a millisecond each.
  constexpr int kNoBound = std::numeric_limits<int>::max();
  const std::vector<PassScenario> scenarios = {
      {"quiet host, local disk", 20'000, 1, kNoBound, steady(5), never, 10},
      {"quiet host, local disk, journal mode", 1'000'000, 0, kBatchRecords, steady(1), never, 10},
      {"busy host, local disk", 20'000, 1, kNoBound, steady(2), always, 4},
      {"busy host, local disk, journal mode", 400'000, 0, kBatchRecords, steady(1), always, 4},
      {"nodes come and go, local disk, journal mode", 1'000'000, 0, kBatchRecords, steady(1), comeAndGo, 10},
      {"quiet host, slow volume", 1000, 20, kNoBound, uneven, never, 10},
      {"busy host, slow volume", 1000, 20, kNoBound, uneven, always, 10},
      {"nodes come and go, slow volume", 1000, 20, kNoBound, uneven, comeAndGo, 10},
      {"long commits", 4000, 5, kNoBound, steady(150), comeAndGo, 10},
  };
  for (const PassScenario& scenario : scenarios) {
    const NodeLuck luck = LuckOfEveryNode(SimulatePass(scenario));
    EXPECT_GE(luck.leastFreeTries, 2) << scenario.name;
    EXPECT_LE(luck.mostRefusedFirst, scenario.mostTriesRefused) << scenario.name;
  }
}

// The pass (station 1) and a node (station 2) on a shared ALLFILES. Each
// case asks what the lock of a batch says of the node: whether the bound of
// the hold it starts is short.
struct BatchLockTest : FileDbTest {
  isam::IsamFile* node = nullptr;
  static inline isam::IsamFile* nodeHolding = nullptr;  // the node's exclusive lock goes at the pass's first pause

  static void ReleaseNodeLock(int) {
    if (nodeHolding != nullptr) isam::IsamUnlock(std::exchange(nodeHolding, nullptr));
  }

  void SetUp() override {
    FileDbTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(RestartEngineShared());
    platform::ReplaceDelay(ReleaseNodeLock);
    MakeHost(3, 1);
    support::ShareFileDatabase(home.path);
    host::ReadHostConfig();
    OpenFileDatabase();
    isam::engineSettings.stationNumber = 2;
    isam::IsamOpen(node, Base(), false, false, false, true);
    isam::engineSettings.stationNumber = 1;
    ASSERT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
    ASSERT_TRUE(LockFileDatabase());  // a change that every other slot learns of
    ASSERT_NE(AddFileRecord(fileDb, MakeRecord({"GAME.ZIP", 2})), 0);
    UnlockFileDatabase();
  }
  void TearDown() override {
    nodeHolding = nullptr;
    if (node != nullptr) isam::IsamClose(node);
    FileDbTest::TearDown();
  }
  void NodeReads() {
    isam::IsamReadLock(node);
    ASSERT_TRUE(isam::IsamStatus.ok);
    isam::IsamUnlock(node);
  }
  // Opens a batch as the pass's next one, with no sign known before it.
  bool ShortHoldAtLock(PassBatch& batch) {
    batch.hold = {};
    OpenBatch(batch);
    EXPECT_TRUE(batch.exclusive);
    return HoldBoundMs(batch.hold, batch.lockedAtMs) == kShortHoldMs;
  }
};

TEST_F(BatchLockTest, ANodeThatTookALockSinceItsSlotWasFilledIsASign) {
  PassBatch batch;
  EXPECT_FALSE(ShortHoldAtLock(batch)) << "the node has done nothing";
  CloseBatch(batch);
  NodeReads();
  EXPECT_TRUE(ShortHoldAtLock(batch)) << "the node read since the pass filled its slot";
  // The batch changes nothing, so the node's slot stays empty: at the next
  // lock that is old news, and a read since then a sign again.
  CloseBatch(batch);
  EXPECT_FALSE(ShortHoldAtLock(batch));
  CloseBatch(batch);
  // A batch that changes a record fills the slot; the node's read after it
  // is a sign.
  EXPECT_FALSE(ShortHoldAtLock(batch));
  ASSERT_NE(AddFileRecord(fileDb, MakeRecord({"MORE.ZIP", 2})), 0);
  CloseBatch(batch);
  EXPECT_FALSE(ShortHoldAtLock(batch));
  CloseBatch(batch);
  NodeReads();
  EXPECT_TRUE(ShortHoldAtLock(batch)) << "the node read after a batch that changed nothing";
  ASSERT_NE(AddFileRecord(fileDb, MakeRecord({"LAST.ZIP", 2})), 0);
  CloseBatch(batch);
  NodeReads();
  EXPECT_TRUE(ShortHoldAtLock(batch)) << "as many empty slots as at the last lock, but emptied anew";
  CloseBatch(batch);
}

TEST_F(BatchLockTest, ALockTryTheNodeRefusedIsASign) {
  isam::IsamLock(node);
  ASSERT_TRUE(isam::IsamStatus.ok);
  nodeHolding = node;
  PassBatch batch;
  EXPECT_TRUE(ShortHoldAtLock(batch));
  EXPECT_EQ(nodeHolding, nullptr) << "the pass's try did not wait for the node";
  CloseBatch(batch);
}

}  // namespace
}  // namespace filedb_test

// Fault sweeps over a realistic workload (fault_sweep_fixture.h): records
// added with a unique key and a key with duplicates, half of them deleted
// again, on the small page stack of 8 frames, so that the trees have two
// levels and pages move in and out of the frames. The faults: a failing file
// operation, an unreachable drive, a disk that is full at every size the
// files pass through, and two databases sharing the page stack.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "fault_sweep_fixture.h"
#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int kRecordLength = 32;
constexpr KeySpec kKeys[10] = {{8, 0}, {5, 1}};  // unique, with duplicates

// Record i (1..records) is the i-th added, so its record number is i; the
// odd ones are deleted again, in shuffled order.
struct Workload {
  int records;
  std::string prefix;  // of the unique keys, telling databases apart
  std::vector<int> uniqueOf;
  std::vector<int> deletedOrder;

  Workload(int recordCount, std::string keyPrefix, uint32_t seed)
      : records(recordCount), prefix(std::move(keyPrefix)), uniqueOf(recordCount + 1) {
    std::mt19937 random(seed);
    for (int i = 1; i <= records; ++i) uniqueOf[i] = i * 10;
    std::shuffle(uniqueOf.begin() + 1, uniqueOf.end(), random);
    for (int i = 1; i <= records; i += 2) deletedOrder.push_back(i);
    std::shuffle(deletedOrder.begin(), deletedOrder.end(), random);
  }
  std::string UniqueKey(int i) const {
    char text[16];
    std::snprintf(text, sizeof text, "%s%07d", prefix.c_str(), uniqueOf[i]);
    return text;
  }
  static std::string DuplicateKey(int i) {
    char text[8];
    std::snprintf(text, sizeof text, "D%02d", i * 7 % 13);
    return text;
  }
  static std::vector<uint8_t> Record(int i) {
    std::vector<uint8_t> record(kRecordLength, static_cast<uint8_t>('a' + i % 26));
    platform::WriteI32(record.data(), i);
    return record;
  }
  std::string Key(int i, int keyNumber) const { return keyNumber == 1 ? UniqueKey(i) : DuplicateKey(i); }
};

void Insert(std::vector<Entry>& entries, Entry entry) {
  entries.insert(std::upper_bound(entries.begin(), entries.end(), entry), std::move(entry));
}
void Erase(std::vector<Entry>& entries, const Entry& entry) {
  entries.erase(std::find(entries.begin(), entries.end(), entry));
}

// Appends the workload's steps on database `d` to `sweep`, with the state
// each leaves behind (the other databases' states carried along). With
// `closes` the database's close ends its steps.
void AddWorkload(SweepWorkload& sweep, size_t d, const Workload& workload, bool closes) {
  DatabaseState empty;
  empty.keys.resize(3);  // keys 1 and 2
  if (sweep.states.empty()) sweep.states.push_back({});
  for (auto& states : sweep.states) states.resize(sweep.databases.size(), empty);
  DatabaseState state = sweep.states.back()[d];
  auto push = [&](SweepStep step) {
    sweep.steps.push_back(std::move(step));
    std::vector<DatabaseState> next = sweep.states.back();
    next[d] = state;
    sweep.states.push_back(std::move(next));
  };
  for (int i = 1; i <= workload.records; ++i) {
    state.records[i] = Workload::Record(i);
    state.allocCount = i;
    push({d, [i](IsamFile*& file) {
            int32_t number = 0;
            RecordAdd(file, number, Workload::Record(i).data());
            EXPECT_TRUE(!IsamStatus.ok || number == i);
          }});
    for (int keyNumber = 1; keyNumber <= 2; ++keyNumber) {
      std::string key = workload.Key(i, keyNumber);
      Insert(state.keys[keyNumber], {key, i});
      push({d, [=](IsamFile*& file) { IndexAdd(file, keyNumber, i, key); }});
    }
  }
  for (int i : workload.deletedOrder) {
    for (int keyNumber = 1; keyNumber <= 2; ++keyNumber) {
      std::string key = workload.Key(i, keyNumber);
      Erase(state.keys[keyNumber], {key, i});
      push({d, [=](IsamFile*& file) { IndexDelete(file, keyNumber, i, key); }});
    }
    state.records.erase(i);
    ++state.freeCount;
    push({d, [i](IsamFile*& file) { RecordDelete(file, i); }});
  }
  if (closes) push({d, [](IsamFile*& file) { IsamClose(file); }, true});
}

class WorkloadSweepTest : public FaultSweepTest {
 protected:
  // The workload of 180 records on one database.
  SweepWorkload OneDatabase(bool multiUser = false) {
    IsamCreate(Name(), kRecordLength, 2, kKeys);
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    SweepWorkload sweep{{"DB"}, multiUser, {}, {}};
    AddWorkload(sweep, 0, Workload(180, "U", 20240611), true);
    return sweep;
  }
};

TEST_F(WorkloadSweepTest, GeneralFailureOnEveryFileOperation) {
  Sweep(OneDatabase(), FailNthFileOperation(platform::kDosGeneralFailure, kOtherFailure));
}

TEST_F(WorkloadSweepTest, DriveNotReadyOnEveryFileOperation) {
  Sweep(OneDatabase(), FailNthFileOperation(platform::kDosDriveNotReady, kDriveNotReady));
}

// A real full disk: the system refuses to let any file grow past a limit,
// set from the size of the new index file up in steps of 256 bytes until the
// workload fits. A write that straddles the limit writes part of its bytes.
// On a database opened for shared use the code stays a full disk's (10075),
// never a passing condition that callers would retry.
class FullDiskSweepTest : public WorkloadSweepTest {
 protected:
  void SetUp() override {
    WorkloadSweepTest::SetUp();
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    previousHandler = signal(SIGXFSZ, SIG_IGN);  // a refused write is an error, not a signal
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &unlimited);
    signal(SIGXFSZ, previousHandler);
    WorkloadSweepTest::TearDown();
  }
  // The n-th run limits files to `start` + 256 n bytes; a run that got
  // through (its last step, the close, succeeded) ends the sweep.
  SweepFault LimitFileSize(rlim_t start) {
    auto arm = [this, start](long nth) {
      rlimit limited = unlimited;
      limited.rlim_cur = start + static_cast<rlim_t>(nth) * 256;
      setrlimit(RLIMIT_FSIZE, &limited);
    };
    return SweepFault{kShortWrite, arm, [] { return !IsamStatus.ok; },
                      [this] { setrlimit(RLIMIT_FSIZE, &unlimited); }};
  }
  rlimit unlimited{};
  sighandler_t previousHandler = SIG_DFL;
};

TEST_F(FullDiskSweepTest, DiskFullAtEverySize) {
  for (bool multiUser : {false, true}) {
    SCOPED_TRACE(multiUser ? "shared use" : "single user");
    SweepWorkload sweep = OneDatabase(multiUser);
    Sweep(sweep, LimitFileSize(Bytes("DB.IX").size()));
    if (HasFailure()) return;
  }
}

// Two databases share the page stack: the changes to A stay in its frames
// while B works, so B's calls write A's pages back to make room. A failure
// there fails B's call, but B has changed nothing and A keeps every change in
// memory: neither is refused, and each holds what it held.
class TwoDatabaseSweepTest : public WorkloadSweepTest {
 protected:
  SweepWorkload TwoDatabases() {
    IsamCreate(Name("A"), kRecordLength, 2, kKeys);
    IsamCreate(Name("B"), kRecordLength, 2, kKeys);
    EXPECT_TRUE(IsamStatus.ok);
    SweepWorkload sweep{{"A", "B"}, false, {}, {}};
    AddWorkload(sweep, 0, Workload(60, "A", 1), false);
    AddWorkload(sweep, 1, Workload(60, "B", 2), true);
    sweep.steps.push_back({0, [](IsamFile*& file) { IsamClose(file); }, true});
    sweep.states.push_back(sweep.states.back());
    return sweep;
  }
};

TEST_F(TwoDatabaseSweepTest, FailingWriteBackOfTheOtherDatabase) {
  Sweep(TwoDatabases(), FailNthFileOperation(platform::kDosGeneralFailure, kOtherFailure, "A."));
}

TEST_F(TwoDatabaseSweepTest, FailingEveryFileOperation) {
  Sweep(TwoDatabases(), FailNthFileOperation(platform::kDosGeneralFailure, kOtherFailure));
}

}  // namespace
}  // namespace isam_test

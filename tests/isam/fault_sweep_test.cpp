// Fault sweeps: a realistic workload on a database with a unique key and a
// key with duplicates, run with the small page stack of 8 frames so that the
// trees have two levels and pages move in and out of the frames. Each run
// fails the n-th file operation (n = 1, 2, 3 ...) until a run completes
// without the fault firing. After each run:
//  - the failing operation reports the file layer's code for the error and
//    every operation before it succeeded;
//  - the engine stays usable: the database closes, the engine ends with every
//    frame given back and starts again;
//  - the disk as it was at the moment of the failure (the machine could have
//    stopped there) is either untouched, or complete and sound, or refused by
//    the next open (10010): a half-written database is never reused;
//  - the database as the engine's own close left it: complete and sound when
//    only the close failed (closing again finishes it), untouched when the
//    first change failed before anything changed, and otherwise still
//    refused: a change that failed part-way may have left a tree half split,
//    and closing must not clear the flag over it.
#include <algorithm>
#include <cstdio>
#include <random>

#include "engine_fixture.h"
#include "isam/index_page.h"
#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int kRecords = 180;  // two-level trees of 4 or 5 leaves each: more pages than frames
constexpr int kRecordLength = 32;
constexpr KeySpec kKeys[10] = {{8, 0}, {5, 1}};  // unique, with duplicates

struct Entry {
  std::string key;
  int32_t reference;
  bool operator<(const Entry& other) const {
    return key != other.key ? key < other.key : reference < other.reference;
  }
  bool operator==(const Entry& other) const = default;
};

// Record i (1..kRecords) is the i-th added, so its record number is i.
struct Workload {
  std::vector<int> uniqueOf;      // unique key number of record i, shuffled
  std::vector<int> deletedOrder;  // records deleted, in the order of deletion

  Workload() : uniqueOf(kRecords + 1) {
    std::mt19937 random(20240611);
    for (int i = 1; i <= kRecords; ++i) uniqueOf[i] = i * 10;
    std::shuffle(uniqueOf.begin() + 1, uniqueOf.end(), random);
    for (int i = 1; i <= kRecords; i += 2) deletedOrder.push_back(i);
    std::shuffle(deletedOrder.begin(), deletedOrder.end(), random);
  }
  std::string UniqueKey(int i) const {
    char text[16];
    std::snprintf(text, sizeof text, "U%07d", uniqueOf[i]);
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
  bool Deleted(int i) const { return i % 2 == 1; }
  std::vector<Entry> LiveEntries(int keyNumber) const {
    std::vector<Entry> entries;
    for (int i = 1; i <= kRecords; ++i)
      if (!Deleted(i)) entries.push_back({keyNumber == 1 ? UniqueKey(i) : DuplicateKey(i), i});
    std::sort(entries.begin(), entries.end());
    return entries;
  }
};

// One engine call of the workload.
struct Step {
  enum Kind { kRecordAdd, kIndexAdd, kIndexDelete, kRecordDelete, kClose } kind;
  int record = 0;
  int keyNumber = 0;
};

std::vector<Step> StepsOf(const Workload& workload) {
  std::vector<Step> steps;
  for (int i = 1; i <= kRecords; ++i) {
    steps.push_back({Step::kRecordAdd, i});
    steps.push_back({Step::kIndexAdd, i, 1});
    steps.push_back({Step::kIndexAdd, i, 2});
  }
  for (int i : workload.deletedOrder) {
    steps.push_back({Step::kIndexDelete, i, 1});
    steps.push_back({Step::kIndexDelete, i, 2});
    steps.push_back({Step::kRecordDelete, i});
  }
  steps.push_back({Step::kClose});
  return steps;
}

class FaultSweepTest : public EngineTest {
 protected:
  void Run(const Step& step) {
    std::string key = step.keyNumber == 1 ? workload.UniqueKey(step.record) : Workload::DuplicateKey(step.record);
    switch (step.kind) {
      case Step::kRecordAdd: {
        int32_t number = 0;
        RecordAdd(file, number, Workload::Record(step.record).data());
        if (IsamStatus.ok) {
          EXPECT_EQ(number, step.record);
        }
        break;
      }
      case Step::kIndexAdd: return IndexAdd(file, step.keyNumber, step.record, key);
      case Step::kIndexDelete: return IndexDelete(file, step.keyNumber, step.record, key);
      case Step::kRecordDelete: return RecordDelete(file, step.record);
      case Step::kClose: return IsamClose(file);
    }
  }

  static void StartEngine() {
    IsamInit(0, 0x40000000, 0);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }

  // Ends the engine and expects every frame and record given back.
  void EndEngine(long nth) {
    IsamExit();
    EXPECT_TRUE(IsamStatus.ok) << "fault " << nth << ": exit " << IsamStatus.code;
    EXPECT_EQ(platform::FreeMemory(), startingFreeMemory) << "fault " << nth;
  }

  std::vector<Entry> Walk(IsamFile* database, int keyNumber) {
    std::vector<Entry> entries;
    int32_t reference = 0;
    std::string key;
    IndexClear(database, keyNumber);
    for (;;) {
      IndexNext(database, keyNumber, reference, key);
      if (!IsamStatus.ok) break;
      entries.push_back({key, reference});
    }
    EXPECT_EQ(IsamStatus.code, kNoNextKey);
    return entries;
  }

  // Opens the database `name`; when it opens, expects the checker to find
  // nothing and (when given) the content to be the workload's result.
  // Returns the open's status code.
  int16_t OpenAndCheck(const std::string& name, long nth, bool expectComplete, bool expectEmpty) {
    IsamFile* database = nullptr;
    IsamOpen(database, name, false, false, false, false);
    int16_t code = IsamStatus.code;
    if (!IsamStatus.ok) return code;
    for (const std::string& finding : CheckDatabase(*database))
      ADD_FAILURE() << "fault " << nth << ", " << name << ": " << finding;
    for (int keyNumber = 1; keyNumber <= 2; ++keyNumber) {
      std::vector<Entry> entries = Walk(database, keyNumber);
      if (expectEmpty) {
        EXPECT_TRUE(entries.empty()) << "fault " << nth << " key " << keyNumber;
      }
      if (!expectComplete) continue;
      EXPECT_EQ(entries, workload.LiveEntries(keyNumber)) << "fault " << nth << " key " << keyNumber;
      IndexPage* root = FetchPage(*database, database->keys[keyNumber].rootPage, keyNumber);
      EXPECT_TRUE(root != nullptr && LeftmostChild(*root) != 0) << "the tree of key " << keyNumber << " is one page";
    }
    if (expectComplete) {
      for (int i = 1; i <= kRecords; ++i) {
        if (workload.Deleted(i)) continue;
        std::vector<uint8_t> record(kRecordLength);
        RecordGet(database, i, record.data(), false);
        EXPECT_TRUE(IsamStatus.ok && record == Workload::Record(i)) << "fault " << nth << " record " << i;
      }
      EXPECT_EQ(database->keys[0].allocCount, kRecords);
      EXPECT_EQ(database->keys[0].freeCount, kRecords / 2);
    }
    IsamClose(database);
    EXPECT_TRUE(IsamStatus.ok) << "fault " << nth << ": close after check " << IsamStatus.code;
    return kOk;
  }

  void Sweep(int dosError, int16_t expectedCode) {
    const std::vector<Step> steps = StepsOf(workload);
    IsamCreate(Name(), kRecordLength, 2, kKeys);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    const std::vector<uint8_t> pristineData = Bytes("DB.DAT"), pristineIndex = Bytes("DB.IX");
    IsamExit();
    startingFreeMemory = platform::FreeMemory();
    support::TempDir crash;  // the disk as the failure left it

    for (long nth = 1;; ++nth) {
      support::WriteFileBytes(Name("DB.DAT"), pristineData);
      support::WriteFileBytes(Name("DB.IX"), pristineIndex);
      StartEngine();
      IsamOpen(file, Name(), false, false, false, false);
      ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;

      platform::ArmFileFault(nth, dosError);
      size_t failed = 0;
      for (; failed < steps.size(); ++failed) {
        Run(steps[failed]);
        if (!IsamStatus.ok) break;
      }
      const IsamStatusRecord status = IsamStatus;
      const bool fired = platform::FileFaultFired();
      platform::DisarmFileFault();

      if (!fired) {  // the whole workload ran: the last sweep step
        ASSERT_EQ(failed, steps.size()) << "failed without a fault: " << status.code;
        EndEngine(nth);
        StartEngine();
        EXPECT_EQ(OpenAndCheck(Name(), nth, true, false), kOk);
        EndEngine(nth);
        break;
      }
      ASSERT_LT(failed, steps.size()) << "fault " << nth << " fired but the workload reported success";
      const bool closing = steps[failed].kind == Step::kClose;
      // Once the close has written everything, only the closing of the files is left.
      const bool written = closing && file == nullptr;
      EXPECT_EQ(status.code, written ? int16_t{kCloseFailed} : expectedCode) << "fault " << nth << " step " << failed;

      support::WriteFileBytes(crash.path + "DB.DAT", Bytes("DB.DAT"));
      support::WriteFileBytes(crash.path + "DB.IX", Bytes("DB.IX"));
      const bool untouched = Bytes("DB.DAT") == pristineData && Bytes("DB.IX") == pristineIndex;

      if (file != nullptr) {  // still open and usable
        IsamClose(file);
        EXPECT_TRUE(IsamStatus.ok) << "fault " << nth << ": close after the failure " << IsamStatus.code;
      }
      EndEngine(nth);
      StartEngine();

      int16_t crashOpen = OpenAndCheck(crash.path + "DB", nth, written, untouched);
      if (written) {
        EXPECT_EQ(crashOpen, kOk) << "fault " << nth;
      } else if (untouched) {
        EXPECT_EQ(failed, 0u) << "fault " << nth << ": changes made but nothing on disk";
        EXPECT_EQ(crashOpen, kOk) << "fault " << nth;
      } else {
        EXPECT_EQ(support::ReadFileBytes(crash.path + "DB.DAT")[kModificationFlagOffset], 1) << "fault " << nth;
        EXPECT_EQ(crashOpen, kDatabaseNotUsable) << "fault " << nth;
      }
      // A failed close leaves nothing half done: closing again completes the
      // database. A change that failed part-way keeps it refused for good.
      int16_t liveOpen = OpenAndCheck(Name(), nth, closing, untouched);
      EXPECT_EQ(liveOpen, closing || untouched ? int16_t{kOk} : int16_t{kDatabaseNotUsable}) << "fault " << nth;
      EndEngine(nth);
      if (HasFailure()) return;
    }
    StartEngine();  // for the fixture's end
  }

  Workload workload;
  IsamFile* file = nullptr;
  uint64_t startingFreeMemory = 0;
};

TEST_F(FaultSweepTest, GeneralFailureOnEveryFileOperation) {
  Sweep(platform::kDosGeneralFailure, kOtherFailure);
}

TEST_F(FaultSweepTest, DriveNotReadyOnEveryFileOperation) {
  Sweep(platform::kDosDriveNotReady, kDriveNotReady);
}

}  // namespace
}  // namespace isam_test

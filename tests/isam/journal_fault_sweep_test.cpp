// Fault sweeps in journal mode. Each change of the table below starts from
// the same database (built in plain mode, opened in journal mode with the
// small page stack), and for every k from the first file operation of the
// call to its last:
//  - once: the k-th operation fails. The call reports its undone code and
//    the database is as before it: the same image (headers, the items of
//    every page, free chains, records), sound, with a DIA file of one byte,
//    and the same call made again succeeds. Only the last operation, forcing
//    the emptied journal to disk, comes after the change is complete: then
//    the change stands and the call reports the failure. A put or delete of
//    a variable-length record, made of several record operations, reports
//    the code of the one that failed and is undone whatever k is.
//  - for good: from the k-th operation on every operation fails, as when the
//    machine stops there, and the call's playback fails too (10180). Three
//    disks are opened afterwards and must be sound, with a DIA file of one
//    byte: the live database, whose next call plays the journal back first;
//    the disk as written; and the disk whose DIA file holds only what its
//    last commit made durable (the writes since then lost), which shows that
//    no page reached the index file before its before-image reached the
//    disk. Both disks open as before the call, except the disk as written
//    after the last operation, which is as after it.
#include <functional>

#include "journal_fixture.h"
#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

struct SweptChange {
  const char* name;
  std::function<void(class JournalSweepTest&)> setup;  // on the open database, plain mode
  std::function<void(IsamFile*)> change;
  int16_t undoneCode;         // 0: a variable-length record operation
  bool lastingFaults = true;  // false: only the once-failing sweep applies
};

class JournalSweepTest : public JournalTest {
 public:
  using JournalTest::AddFreePages;
  using JournalTest::AddRecords;
  using JournalTest::AddVarRecords;
  using KeyTreeTest::Add;
  using KeyTreeTest::BuildTwoLevelTree;
  isam::IsamFile*& Database() { return file; }

 protected:
  void Sweep(const SweptChange& swept) {
    SCOPED_TRACE(swept.name);
    CreateJournalDatabase();
    swept.setup(*this);
    Close();
    file = nullptr;
    support::WriteFileBytes(Name("DB.DIA"), {kDiaPlaceholder});
    base = SaveFiles();
    before = Image();

    OpenJournal();
    long start = platform::FileOperationCount();
    swept.change(file);
    ASSERT_TRUE(IsamStatus.ok) << "the change without a fault: " << IsamStatus.code;
    operations = platform::FileOperationCount() - start;
    EXPECT_EQ(DiaBytes().size(), 1u);
    after = Image();
    ASSERT_NE(after, before);
    CloseIfOpen();

    for (long k = 1; k <= operations && !HasFailure(); ++k) {
      FailOnce(swept, k);
      if (swept.lastingFaults && !HasFailure()) FailForGood(swept, k);
    }
  }

 private:
  void ExpectSoundDia(IsamFile* database, const std::string& context) {
    for (const std::string& finding : CheckDatabase(*database)) ADD_FAILURE() << context << ": " << finding;
  }

  void FailOnce(const SweptChange& swept, long k) {
    std::string context = "fault once at " + std::to_string(k) + " of " + std::to_string(operations);
    RestoreFiles(base);
    OpenJournal();
    platform::ArmFileFault(k, platform::kDosGeneralFailure);
    swept.change(file);
    IsamStatusRecord status = IsamStatus;
    ASSERT_TRUE(platform::FileFaultFired()) << context;
    platform::DisarmFileFault();
    EXPECT_EQ(DiaBytes().size(), 1u) << context;
    ExpectSoundDia(file, context);
    if (k < operations || swept.undoneCode == 0) {
      EXPECT_FALSE(status.ok) << context;
      if (swept.undoneCode != 0) {
        EXPECT_EQ(status.code, swept.undoneCode) << context;
      }
      ExpectSameImage(before, Image(), context);
      swept.change(file);
      EXPECT_TRUE(IsamStatus.ok) << context << ": made again " << IsamStatus.code;
    } else {
      EXPECT_EQ(status.code, kOtherFailure) << context;
    }
    ExpectSameImage(after, Image(), context + ", in the end");
    CloseIfOpen();
  }

  void FailForGood(const SweptChange& swept, long k) {
    std::string context = "fault for good from " + std::to_string(k) + " of " + std::to_string(operations);
    RestoreFiles(base);
    OpenJournal();
    std::vector<uint8_t> committedDia = DiaBytes();
    platform::SetCommitObserver([&](std::string_view path) {
      if (path.ends_with("DB.DIA")) committedDia = DiaBytes();
    });
    platform::ArmLastingFileFault(k, platform::kDosGeneralFailure);
    swept.change(file);
    IsamStatusRecord status = IsamStatus;
    platform::DisarmFileFault();
    platform::SetCommitObserver({});
    EXPECT_EQ(status.code, k < operations ? int16_t{kRollbackFailed} : int16_t{kOtherFailure}) << context;

    support::TempDir written, durable;
    for (const auto& [name, bytes] : SaveFiles()) {
      support::WriteFileBytes(written.path + name, bytes);
      support::WriteFileBytes(durable.path + name, name == "DB.DIA" ? committedDia : bytes);
    }
    if (k < operations) {  // the live database plays the journal back before the next change
      swept.change(file);
      EXPECT_TRUE(IsamStatus.ok) << context << ": made again " << IsamStatus.code;
    }
    ExpectSoundDia(file, context);
    ExpectSameImage(after, Image(), context + ", live");
    EXPECT_EQ(DiaBytes().size(), 1u) << context;
    CloseIfOpen();

    OpenCrashedDisk(written.path, k < operations ? before : after, context + ", disk as written");
    OpenCrashedDisk(durable.path, before, context + ", disk as committed");
  }

  void OpenCrashedDisk(const std::string& dir, const DatabaseImage& expected, const std::string& context) {
    IsamFile* crashed = nullptr;
    IsamOpen(crashed, dir + "DB", false, false, true, false);
    ASSERT_TRUE(IsamStatus.ok) << context << ": open " << IsamStatus.code;
    ExpectSoundDia(crashed, context);
    ExpectSameImage(expected, ReadDatabaseImage(dir + "DB"), context);
    EXPECT_EQ(support::ReadFileBytes(dir + "DB.DIA").size(), 1u) << context;
    IsamClose(crashed);
    EXPECT_TRUE(IsamStatus.ok) << context;
  }

  std::map<std::string, std::vector<uint8_t>> base;
  DatabaseImage before, after;
  long operations = 0;
};

void Leaves(JournalSweepTest& test, std::vector<int> counts) { test.BuildTwoLevelTree(counts); }

// A one-page tree of 62 entries: 10, 20 ... 620.
void FullRoot(JournalSweepTest& test) {
  for (int number = 10; number <= 620; number += 10) test.Add(number);
}

auto Adding(int number) {
  return [number](IsamFile* file) { IndexAdd(file, 1, number, KeyText(number)); };
}
auto Deleting(int number) {
  return [number](IsamFile* file) { IndexDelete(file, 1, number, KeyText(number)); };
}

TEST_F(JournalSweepTest, KeyAdds) {
  const SweptChange changes[] = {
      {"a leaf with room", [](auto& t) { Leaves(t, {40, 40}); }, Adding(15), kIndexAddRolledBack},
      {"a full leaf splits, its neighbour full, the parent with room", [](auto& t) { Leaves(t, {62, 62}); }, Adding(15),
       kIndexAddRolledBack},
      {"a full leaf passes items to its right neighbour", [](auto& t) { Leaves(t, {62, 40}); }, Adding(15),
       kIndexAddRolledBack},
      {"the last leaf passes items to its left neighbour", [](auto& t) { Leaves(t, {40, 62}); }, Adding(415 + 400),
       kIndexAddRolledBack},
      // The split takes a page from the free chain, the new root is appended.
      {"a full root leaf splits and a new root grows, two pages on the free chain",
       [](auto& t) {
         FullRoot(t);
         t.AddFreePages(2);
       },
       Adding(15), kIndexAddRolledBack},
      {"a leaf and the full root split and a new root grows, one page on the free chain",
       [](auto& t) {
         Leaves(t, std::vector<int>(63, 62));
         t.AddFreePages(1);
       },
       Adding(15), kIndexAddRolledBack},
  };
  for (const SweptChange& change : changes) Sweep(change);
}

TEST_F(JournalSweepTest, KeyDeletes) {
  // With leaves of 40 the first separator is 410; with leaves of 31, 320.
  const SweptChange changes[] = {
      {"a leaf with items to spare", [](auto& t) { Leaves(t, {40, 40}); }, Deleting(20), kIndexDeleteRolledBack},
      {"a leaf borrows from its right neighbour", [](auto& t) { Leaves(t, {31, 40}); }, Deleting(20),
       kIndexDeleteRolledBack},
      {"a leaf merges with its right neighbour", [](auto& t) { Leaves(t, {31, 31, 31}); }, Deleting(20),
       kIndexDeleteRolledBack},
      {"a merge empties the root, which shrinks", [](auto& t) { Leaves(t, {31, 31}); }, Deleting(20),
       kIndexDeleteRolledBack},
      {"an entry of the root gives way to its predecessor", [](auto& t) { Leaves(t, {40, 40}); }, Deleting(410),
       kIndexDeleteRolledBack},
  };
  for (const SweptChange& change : changes) Sweep(change);
}

TEST_F(JournalSweepTest, RecordAddsAndDeletes) {
  auto addRecord = [](IsamFile* file) {
    int32_t number = 0;
    RecordAdd(file, number, JournalTest::RecordContent(9).data());
  };
  auto withDeleted = [](auto& t) {
    t.AddRecords(5);
    RecordDelete(t.Database(), 3);
    RecordDelete(t.Database(), 2);
  };
  auto firstBytesMinusTwo = [](auto& t) {
    t.AddRecords(5);
    std::vector<uint8_t> record = JournalTest::RecordContent(4);
    platform::WriteI32(record.data(), -2);
    RecordPut(t.Database(), 4, record.data(), false);
  };
  const SweptChange changes[] = {
      {"a record appended", [](auto& t) { t.AddRecords(5); }, addRecord, kRecordAddRolledBack},
      {"a record in a deleted slot", withDeleted, addRecord, kRecordAddRolledBack},
      {"a record deleted", withDeleted, [](IsamFile* file) { RecordDelete(file, 4); }, kRecordDeleteRolledBack},
      // The journal cannot carry first bytes that read as -2: a failed call
      // puts them back itself, a machine that stops may lose them.
      {"a record deleted whose first bytes read as -2", firstBytesMinusTwo,
       [](IsamFile* file) { RecordDelete(file, 4); }, kRecordDeleteRolledBack, false},
  };
  for (const SweptChange& change : changes) Sweep(change);
}

// Variable-length records of 32-byte sections: 26 bytes in the first, 25 in
// each continuation, so 20 bytes take one section and 70 take three.
TEST_F(JournalSweepTest, VariableLengthRecordPutsAndDeletes) {
  auto put = [](int32_t number, uint16_t length, uint8_t fill) {
    return [=](IsamFile* file) {
      std::vector<uint8_t> bytes(length, fill);
      VarRecordPut(file, number, bytes.data(), length);
    };
  };
  const SweptChange changes[] = {
      {"a longer record, its sections appended", [](auto& t) { t.AddVarRecords({20, 20, 20}); }, put(2, 70, 'L'), 0},
      {"a longer record, one section reused and one appended",
       [](auto& t) {
         t.AddVarRecords({20, 20, 20, 20});
         RecordDelete(t.Database(), 4);
       },
       put(2, 70, 'L'), 0},
      {"a shorter record over a longer one", [](auto& t) { t.AddVarRecords({70, 20}); }, put(1, 20, 'S'), 0},
      {"a record of as many sections over another", [](auto& t) { t.AddVarRecords({70, 20}); }, put(1, 70, 'N'), 0},
      {"a record of three sections deleted", [](auto& t) { t.AddVarRecords({70, 20}); },
       [](IsamFile* file) { VarRecordDelete(file, 1); }, 0},
  };
  for (SweptChange change : changes) {
    change.lastingFaults = false;  // a machine that stops half way may leave sections no record uses
    Sweep(change);
  }
}

}  // namespace
}  // namespace isam_test

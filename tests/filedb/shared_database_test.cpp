// ALLFILES shared with the host's nodes: another station's exclusive lock
// keeps the program's lock out; the retry loop shows its count and puts the
// screen back when the lock comes free, or gives up after 50 retries and
// changes nothing. A node's change made between the update pass's read of a
// record and its lock is kept.
#include <functional>
#include <utility>
#include <vector>

#include "file_db_fixture.h"
#include "filedb/file_keys.h"
#include "filedb/pass_batch.h"
#include "filedb/record_changes.h"
#include "filedb/update_pass.h"
#include "platform/dos_error.h"
#include "platform/failures.h"

namespace filedb_test {
namespace {

using namespace filedb;

// The retry loop's pauses (500 ms and more) with the corner they leave on
// screen; the engine's own 64 ms pauses between lock attempts pass at once.
struct RetryPause {
  int milliseconds;
  std::string corner;
};
std::vector<RetryPause> retryPauses;
// Runs in the pause before the retry with this number (1 = the first).
std::function<void(size_t retry)> onRetry;

void RecordRetryPause(int milliseconds) {
  if (milliseconds < 500) return;
  retryPauses.push_back({milliseconds, ui::RowText(1).substr(64)});
  if (onRetry) onRetry(retryPauses.size());
}

struct SharedDatabaseTest : FileDbTest {
  isam::IsamFile* node = nullptr;  // another station of the host

  void SetUp() override {
    ui::InitScreen();
    recorder.emplace();
    isam::engineSettings.stationNumber = 1;
    isam::IsamInit(isam::kFileSharingKind, 0x40000000, 0);
    ASSERT_TRUE(isam::IsamStatus.ok);
    ASSERT_TRUE(isam::RecordBufferAlloc(512));
    retryPauses.clear();
    onRetry = nullptr;
    platform::ReplaceDelay(RecordRetryPause);
    MakeHost(3, 1);
    support::ShareFileDatabase(home.path);
    host::ReadHostConfig();
    OpenFileDatabase();
    ASSERT_TRUE(AddUnderLock(MakeRecord({"GAME.ZIP", 2})));
    isam::engineSettings.stationNumber = 2;
    isam::IsamOpen(node, Base(), false, false, false, true);
    isam::engineSettings.stationNumber = 1;
    ASSERT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
    isam::IsamLock(node);
    ASSERT_TRUE(isam::IsamStatus.ok);
    ui::WriteAbsolute(60, 1, "....:....1....:....2", 0x07);
  }
  void TearDown() override {
    onRetry = nullptr;
    if (node != nullptr) isam::IsamClose(node);
    FileDbTest::TearDown();
  }
  bool AddUnderLock(const FileRecord& record) {
    if (!LockFileDatabase()) return false;
    int32_t reference = AddFileRecord(fileDb, record);
    UnlockFileDatabase();
    return reference != 0 && isam::IsamStatus.ok;
  }
};

TEST_F(SharedDatabaseTest, ALockThatComesFreeShowsTheRetryCountThenTheScreenAsItWas) {
  const std::string corner = ui::RowText(1).substr(64);
  onRetry = [&](size_t retry) {
    if (retry == 3) isam::IsamUnlock(node);
  };
  EXPECT_TRUE(LockFileDatabase());
  EXPECT_TRUE(fileDbLocked);
  ASSERT_EQ(retryPauses.size(), 3u);
  for (int retry = 0; retry < 3; ++retry) {
    EXPECT_EQ(retryPauses[retry].corner.substr(0, 13), "Lock retry #" + std::to_string(retry));
    EXPECT_GE(retryPauses[retry].milliseconds, 500);
    EXPECT_LE(retryPauses[retry].milliseconds, 999);
  }
  EXPECT_EQ(ui::RowText(1).substr(64), corner);
  EXPECT_TRUE(Messages().empty());
  // The node's lock is kept out now in turn.
  isam::IsamLock(node);
  EXPECT_EQ(isam::IsamStatus.code, isam::kExclusiveLockNotObtained);
  UnlockFileDatabase();
}

TEST_F(SharedDatabaseTest, ALockNeverFreedIsGivenUpAfterFiftyRetriesAndNothingChanges) {
  FileRecord record = MakeRecord({"GAME.ZIP", 2});
  EXPECT_FALSE(DeleteFileRecord(record));
  EXPECT_EQ(retryPauses.size(), 50u);
  EXPECT_EQ(retryPauses.back().corner.substr(0, 14), "Lock retry #49");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to lock file FILE"});
  EXPECT_FALSE(fileDbLocked);
  isam::IsamUnlock(node);
  CloseFileDatabase();
  std::vector<std::string> findings;
  EXPECT_EQ(StoredRecords(&findings).count("GAME.ZIP"), 1u);
  EXPECT_TRUE(findings.empty());
}

TEST_F(SharedDatabaseTest, ALockThatCannotBeReleasedIsReported) {
  isam::IsamUnlock(node);
  ASSERT_TRUE(LockFileDatabase());
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "ALLFILES.DIA");  // nothing changed: the release is first
  UnlockFileDatabase();
  EXPECT_FALSE(fileDbLocked);
  ASSERT_EQ(recorder->reports().size(), 1u);
  EXPECT_EQ(recorder->reports()[0].message, "Unable to unlock file FILE");
  EXPECT_EQ(recorder->reports()[0].reason, "Reason: the engine could not release the lock (status 10340)");
  EXPECT_FALSE(recorder->reports()[0].fatal);
}

TEST_F(SharedDatabaseTest, GarbageInTheDialogAreasPlaceIsAFatalReportAndIsLeftAsItIs) {
  isam::IsamClose(node);
  CloseFileDatabase();
  std::vector<uint8_t> garbage(254, 0x5A);
  support::WriteFileBytes(Base() + ".DIA", garbage);
  const std::vector<uint8_t> data = support::ReadFileBytes(Base() + ".DAT");
  recorder.emplace();
  EXPECT_THROW(OpenFileDatabase(), platform::ProgramEnd);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to open file database 10180"});
  EXPECT_EQ(recorder->reports()[0].reason,
            "Reason: its DIA file holds a journal that cannot be played back (" + Base() + ")");
  EXPECT_EQ(support::ReadFileBytes(Base() + ".DIA"), garbage);
  EXPECT_EQ(support::ReadFileBytes(Base() + ".DAT"), data);
}

// The node holds its read lock while the pass reads GAME.ZIP (area 2, which
// becomes 1 once area 1 is deleted); in the pause before the pass's lock is
// tried again, the node changes the record. The pass then writes what is
// stored now, in the area its new area number gives.
struct ChangeBetweenReadAndLockTest : SharedDatabaseTest {
  FileRecord changed;

  void RunPassWithNodeChange(const std::function<void(FileRecord&)>& change) {
    isam::IsamUnlock(node);
    isam::IsamReadLock(node);
    bool done = false;
    onRetry = [&, change](size_t) {
      if (std::exchange(done, true)) return;
      isam::IsamLock(node);
      int32_t reference = 0;
      isam::IndexFind(node, 1, reference, FileKey(MakeRecord({"GAME.ZIP", 2}), 1));
      uint16_t length = static_cast<uint16_t>(changed.bytes.size());
      isam::VarRecordGet(node, reference, changed.bytes.data(), length);
      const FileRecord before = changed;
      change(changed);
      for (int key = 2; key <= 3; ++key) isam::IndexDelete(node, key, reference, FileKey(before, key));
      isam::VarRecordPut(node, reference, changed.bytes.data(), length);
      for (int key = 2; key <= 3; ++key) isam::IndexAdd(node, key, reference, FileKey(changed, key));
      isam::IsamUnlock(node);
      ASSERT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
    };
    host::AreaAt(host::areaTable, 1)->deleted = true;
    host::programValues.listChanged = true;
    UpdateFileDatabase();
    EXPECT_TRUE(done);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
  }

  void ExpectStoredIn(uint16_t area) {
    std::vector<std::string> findings;
    std::map<std::string, FileRecord> stored = StoredRecords(&findings);
    EXPECT_TRUE(findings.empty()) << findings.front();
    ASSERT_EQ(stored.count("GAME.ZIP"), 1u);
    FileRecord expected = changed;
    SetAreaNumber(expected, area);
    NormalizeKeywords(expected);
    const FileRecord& found = stored["GAME.ZIP"];
    EXPECT_TRUE(found.bytes == expected.bytes)
        << "area " << AreaNumber(found) << ", byte 2 " << int{found.bytes[2]} << " where " << int{expected.bytes[2]};
  }
};

TEST_F(ChangeBetweenReadAndLockTest, ABytePutThereByTheNodeIsKept) {
  RunPassWithNodeChange([](FileRecord& record) { record.bytes[2] ^= 0xFF; });
  ExpectStoredIn(1);
}

TEST_F(ChangeBetweenReadAndLockTest, ARecordTheNodeMovedGetsTheNumberOfItsNewArea) {
  RunPassWithNodeChange([](FileRecord& record) { SetAreaNumber(record, 3); });
  ExpectStoredIn(2);
}

}  // namespace
}  // namespace filedb_test

namespace filedb_test {
namespace {

using namespace filedb;

// A pass over more records than one batch holds, plain and in journal mode,
// beside a node that read key 2 before it: the node's next read lock drops
// its cached pages of the keys the batches changed and finds every record
// under its new area number, and the database is sound.
struct SharedPassTest : FileDbTest, ::testing::WithParamInterface<bool> {
  static constexpr int kRecords = 2 * kBatchRecords + 30;
};

TEST_P(SharedPassTest, ANodeSeesEveryBatchOfThePassWithItsCachedPagesDropped) {
  ASSERT_NO_FATAL_FAILURE(RestartEngineShared());
  MakeHost(3, kRecords);
  support::ShareFileDatabase(home.path);
  if (GetParam()) {
    std::vector<uint8_t> makewild = support::ReadFileBytes(home.path + "MAKEWILD.DAT");
    makewild.at(host::kMakewildJournalModeOffset) = 2;
    support::WriteFileBytes(home.path + "MAKEWILD.DAT", makewild);
  }
  host::ReadHostConfig();
  OpenFileDatabase();
  ASSERT_TRUE(LockFileDatabase());
  for (int number = 0; number < kRecords; ++number)
    ASSERT_NE(AddFileRecord(fileDb, MakeRecord({"F" + std::to_string(number) + ".ZIP", 2})), 0);
  UnlockFileDatabase();

  isam::IsamFile* node = nullptr;
  isam::engineSettings.stationNumber = 2;
  isam::IsamOpen(node, Base(), false, false, GetParam(), true);
  isam::engineSettings.stationNumber = 1;
  ASSERT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
  const std::string firstKeyTwo = FileKey(MakeRecord({"F0.ZIP", 2}), 2);
  int32_t reference = 0;
  isam::IndexFind(node, 2, reference, firstKeyTwo);  // the node's pages of key 2 are cached
  ASSERT_TRUE(isam::IsamStatus.ok);

  host::AreaAt(host::areaTable, 1)->deleted = true;
  host::programValues.listChanged = true;
  EXPECT_TRUE(UpdateFileDatabase().finished);
  EXPECT_EQ(filesRenumbered, static_cast<uint32_t>(kRecords));
  EXPECT_TRUE(Messages().empty()) << Messages().front();

  isam::IsamReadLock(node);
  ASSERT_TRUE(isam::IsamStatus.ok);
  isam::IndexFind(node, 2, reference, firstKeyTwo);
  EXPECT_FALSE(isam::IsamStatus.ok) << "the node still finds the old key 2 entry";
  for (int number = 0; number < kRecords; ++number) {
    isam::IndexFind(node, 2, reference, FileKey(MakeRecord({"F" + std::to_string(number) + ".ZIP", 1}), 2));
    ASSERT_TRUE(isam::IsamStatus.ok) << "F" << number << ".ZIP";
  }
  isam::IsamUnlock(node);
  isam::IsamClose(node);
  std::vector<std::string> findings;
  EXPECT_EQ(StoredRecords(&findings).size(), static_cast<size_t>(kRecords));
  EXPECT_TRUE(findings.empty()) << findings.front();
}

INSTANTIATE_TEST_SUITE_P(PlainAndJournalMode, SharedPassTest, ::testing::Bool());

}  // namespace
}  // namespace filedb_test

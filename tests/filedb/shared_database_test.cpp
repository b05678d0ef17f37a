// ALLFILES shared with the host's nodes: another station's exclusive lock
// keeps the program's lock out; the retry loop shows its count and puts the
// screen back when the lock comes free, or gives up after 50 retries and
// changes nothing.
#include <functional>
#include <vector>

#include "file_db_fixture.h"
#include "filedb/record_changes.h"

namespace filedbtest {
namespace {

using namespace filedb;

// The retry loop's pauses (500 ms and more) with the corner they leave on
// screen; the engine's own 64 ms pauses between lock attempts pass at once.
struct RetryPause {
  int milliseconds;
  std::string corner;
};
std::vector<RetryPause> retryPauses;
std::function<void()> onThirdRetry;

void RecordRetryPause(int milliseconds) {
  if (milliseconds < 500) return;
  retryPauses.push_back({milliseconds, ui::RowText(1).substr(64)});
  if (retryPauses.size() == 3 && onThirdRetry) onThirdRetry();
}

struct SharedDatabaseTest : FileDbTest {
  isam::IsamFile* node = nullptr;  // another station of the host

  void SetUp() override {
    ui::InitScreen();
    recorder.emplace();
    isam::stationNumber = 1;
    isam::IsamInit(isam::kFileSharingKind, 0x40000000, 0);
    ASSERT_TRUE(isam::IsamStatus.ok);
    ASSERT_TRUE(isam::RecordBufferAlloc(512));
    retryPauses.clear();
    onThirdRetry = nullptr;
    platform::ReplaceDelay(RecordRetryPause);
    MakeHost(3, 1);
    support::ShareFileDatabase(home.path);
    host::ReadHostConfig();
    OpenFileDatabase();
    ASSERT_TRUE(AddUnderLock(MakeRecord({"GAME.ZIP", 2})));
    isam::stationNumber = 2;
    isam::IsamOpen(node, Base(), false, false, false, true);
    isam::stationNumber = 1;
    ASSERT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
    isam::IsamLock(node);
    ASSERT_TRUE(isam::IsamStatus.ok);
    ui::WriteAbsolute(60, 1, "....:....1....:....2", 0x07);
  }
  void TearDown() override {
    onThirdRetry = nullptr;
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
  onThirdRetry = [&] { isam::IsamUnlock(node); };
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

}  // namespace
}  // namespace filedbtest

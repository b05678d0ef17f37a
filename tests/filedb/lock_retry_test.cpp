// Lock conflicts: the counter in the top right corner, the screen put back,
// the pause, and the call given up after 50 retries.
#include <vector>

#include "file_db_fixture.h"
#include "isam/format/status.h"

namespace filedb_test {
namespace {

using namespace filedb;

std::vector<int> pauses;
void RecordPause(int milliseconds) { pauses.push_back(milliseconds); }

struct LockRetryTest : FileDbTest {
  void SetUp() override {
    FileDbTest::SetUp();
    pauses.clear();
    platform::ReplaceDelay(RecordPause);
    ui::WriteAbsolute(60, 1, "....:....1....:....2", 0x07);
  }
  static std::string Corner() { return ui::RowText(1).substr(64); }
};

TEST_F(LockRetryTest, AConflictThatClearsShowsTheCountThenTheScreenAsItWas) {
  const std::string corner = Corner();
  for (int retry = 0; retry < 3; ++retry) {
    isam::SetFailure(isam::kExclusiveLockNotObtained);  // error class 2
    EXPECT_FALSE(RetryDone());
    EXPECT_EQ(Corner(), "Lock retry #" + std::to_string(retry) + corner.substr(13));
    EXPECT_EQ(ui::CellAt(65, 1).attribute, 0x1F);
  }
  isam::ResetStatus();
  EXPECT_TRUE(RetryDone());
  EXPECT_EQ(Corner(), corner);
  EXPECT_EQ(ui::CellAt(65, 1).attribute, 0x07);
  ASSERT_EQ(pauses.size(), 3u);
  for (int pause : pauses) {
    EXPECT_GE(pause, 500);
    EXPECT_LE(pause, 999);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LockRetryTest, FiftyRetriesThenTheCallIsGivenUpAndTheNextConflictAtOnce) {
  lockName = "FILE";
  int calls = 0;
  do {
    ++calls;
    isam::SetFailure(isam::kPassingFailure);
  } while (!RetryDone());
  EXPECT_EQ(calls, 51);
  EXPECT_EQ(Corner().substr(0, 14), "Lock retry #49");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to lock file FILE"});
  EXPECT_EQ(isam::IsamStatus.code, isam::kPassingFailure);  // the failure stays
  isam::SetFailure(isam::kPassingFailure);
  EXPECT_TRUE(RetryDone());  // given up at once
  EXPECT_EQ(Messages().size(), 2u);
  isam::SetFailure(isam::kKeyNotFound);  // not a conflict: done, count back to 0
  EXPECT_TRUE(RetryDone());
  EXPECT_EQ(retryCount, 0);
}

}  // namespace
}  // namespace filedb_test

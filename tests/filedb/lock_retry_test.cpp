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

// Each call has its own fifty: a call given up leaves no count behind, so
// the next two locks are not given up at once.
TEST_F(LockRetryTest, FiftyRetriesThenTheCallIsGivenUpAndTheNextCallRetriesAsMany) {
  lockName = "FILE";
  const std::string corner = Corner();
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    int attempts = 0;
    do {
      ++attempts;
      isam::SetFailure(isam::kPassingFailure);
    } while (!RetryDone());
    EXPECT_EQ(attempts, 51);
    EXPECT_EQ(pauses.size(), 50u * call);
    EXPECT_EQ(Messages(), std::vector<std::string>(call, "Unable to lock file FILE"));
    EXPECT_EQ(isam::IsamStatus.code, isam::kPassingFailure);  // the failure stays
    EXPECT_EQ(retryCount, 0);
    EXPECT_EQ(Corner(), corner);  // the message is gone with the call
  }
}

}  // namespace
}  // namespace filedb_test

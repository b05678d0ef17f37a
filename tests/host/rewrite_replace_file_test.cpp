#include <gtest/gtest.h>

#include "host/replace_file.h"
#include "platform/dos_error.h"
#include "platform/failures.h"
#include "platform/file_fault.h"
#include "support/host_fixture.h"
#include "support/temp_dir.h"

namespace {

using support::PathExists;
using support::ReadFileBytes;
using support::WriteFileBytes;

struct ReplaceFileTest : ::testing::Test {
  support::TempDir dir;
  std::string current = dir.path + "FILEAREA.DAT";
  std::string backup = dir.path + "FILEAREA.DVT";
  std::string replacement = dir.path + "FILEAREA.$$$";
  const std::vector<uint8_t> oldBytes{1, 2, 3};
  const std::vector<uint8_t> newBytes{4, 5};
  const std::vector<uint8_t> earlierBackup{9, 9, 9, 9};
  // The fault is armed outside the fixture, so one that never fired would otherwise stay armed for
  // the next test.
  void TearDown() override { platform::DisarmFileFault(); }
};

TEST_F(ReplaceFileTest, AnEarlierBackupIsReplaced) {
  WriteFileBytes(current, oldBytes);
  WriteFileBytes(backup, earlierBackup);
  WriteFileBytes(replacement, newBytes);

  host::ReplaceWithBackup(current, backup, replacement);

  EXPECT_EQ(ReadFileBytes(current), newBytes);
  EXPECT_EQ(ReadFileBytes(backup), oldBytes);
  EXPECT_FALSE(PathExists(replacement));
}

TEST_F(ReplaceFileTest, ABackupThatCannotBeOpenedIsNeitherErasedNorOverwritten) {
  WriteFileBytes(current, oldBytes);
  WriteFileBytes(backup, earlierBackup);
  WriteFileBytes(replacement, newBytes);
  platform::ArmFileFault(1, platform::kDosAccessDenied, "FILEAREA.DVT");  // the backup's open fails

  const platform::RunTimeFault fault =
      support::RunTimeFaultOf([&] { host::ReplaceWithBackup(current, backup, replacement); });
  EXPECT_EQ(fault.number, platform::kDosAccessDenied);
  EXPECT_TRUE(platform::FileFaultFired());
  EXPECT_EQ(ReadFileBytes(current), oldBytes);
  EXPECT_EQ(ReadFileBytes(backup), earlierBackup);
  EXPECT_EQ(ReadFileBytes(replacement), newBytes);
}

TEST_F(ReplaceFileTest, ASourceThatDoesNotOpenLeavesTheTarget) {
  WriteFileBytes(backup, earlierBackup);
  // The source comes first, the target second. A missing source must return quietly, since an
  // exception here would fail the test.
  host::ReplaceFile(current, backup);  // no current file
  EXPECT_EQ(ReadFileBytes(backup), earlierBackup);
}

TEST_F(ReplaceFileTest, ACurrentFileThatCannotBeBackedUpIsNotReplaced) {
  // Its open fails, so it cannot become the backup; putting the new file in
  // its place would lose the old contents with no copy left.
  WriteFileBytes(current, oldBytes);
  WriteFileBytes(backup, earlierBackup);
  WriteFileBytes(replacement, newBytes);
  platform::ArmFileFault(1, platform::kDosAccessDenied, "FILEAREA.DAT");

  EXPECT_THROW(host::ReplaceWithBackup(current, backup, replacement), platform::RunTimeFault);
  EXPECT_EQ(ReadFileBytes(current), oldBytes);
  EXPECT_EQ(ReadFileBytes(backup), earlierBackup);
  EXPECT_EQ(ReadFileBytes(replacement), newBytes);
}

}  // namespace

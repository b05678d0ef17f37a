#include <gtest/gtest.h>

#include <filesystem>

#include "host/area_table.h"
#include "host/program_values.h"
#include "host/rewrite_security_levels.h"
#include "host/security_level_record.h"
#include "host_files_fixture.h"
#include "platform/failures.h"
#include "rewrite_test_support.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace {

using support::ReadFileBytes;
using support::SecurityLevelRecord;
using support::WriteFileBytes;

constexpr size_t kRecord = host::kSecurityLevelRecordSize;

struct RewriteSecurityLevelsTest : host_test::HostFilesTest {
  std::string dat = home.path + "SECLEVEL.DAT";
};

// The record as it must come out: the same bytes with only the two sets replaced.
std::vector<uint8_t> WithAccess(std::vector<uint8_t> record, const std::vector<int>& download,
                                const std::vector<int>& upload) {
  std::vector<uint8_t> downloadSet = support::AreaSetBytes(download);
  std::vector<uint8_t> uploadSet = support::AreaSetBytes(upload);
  std::copy(downloadSet.begin(), downloadSet.end(), record.begin() + host::kSecurityLevelDownloadOffset);
  std::copy(uploadSet.begin(), uploadSet.end(), record.begin() + host::kSecurityLevelUploadOffset);
  return record;
}

TEST_F(RewriteSecurityLevelsTest, RemapsBothSetsInPlace) {
  struct Case {
    const char* what;
    const char* plan;
    std::vector<int> download, upload, newDownload, newUpload;
  } cases[] = {
      {"area 2 deleted, area 4 cleared", "1 2D 3 4C", {1, 4}, {4}, {1}, {}},
      {"areas 1 and 3 swapped", "3 2 1 4", {1}, {}, {3}, {}},
      {"sets remapped each on its own", "2 1 3 4", {1, 3}, {2, 3}, {2, 3}, {1, 3}},
      {"empty sets stay empty", "1 2D 3 4C", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    host_test::ArrangeAreas(host::areaTable, 4, c.plan);
    std::vector<uint8_t> trailing = support::FillerBytes(kRecord, 99);  // a second level, no access
    std::fill_n(trailing.begin() + host::kSecurityLevelDownloadOffset, 2 * 126, 0);
    std::vector<uint8_t> level = SecurityLevelRecord("Sysop", 5, c.download, c.upload);
    WriteFileBytes(dat, support::JoinRecords({level, trailing}));

    host::RewriteSecurityLevels();

    EXPECT_EQ(ReadFileBytes(dat), support::JoinRecords({WithAccess(level, c.newDownload, c.newUpload), trailing}))
        << c.what;
  }
  EXPECT_TRUE(recorder.reports().empty());
  EXPECT_EQ(ui::OpenWindowCount(), 0);
}

TEST_F(RewriteSecurityLevelsTest, FollowsTheSharedRemappingRulesForDownloadAndUpload) {
  for (const host_test::RemapCase& c : host_test::RemapCases()) {
    host_test::ArrangeAreas(host::areaTable, c.areaCount, c.plan);
    std::vector<uint8_t> downloads = SecurityLevelRecord("Downloads", 1, c.before, {});
    std::vector<uint8_t> uploads = SecurityLevelRecord("Uploads", 2, {}, c.before);
    WriteFileBytes(dat, support::JoinRecords({downloads, uploads}));

    host::RewriteSecurityLevels();

    EXPECT_EQ(ReadFileBytes(dat),
              support::JoinRecords({WithAccess(downloads, c.after, {}), WithAccess(uploads, {}, c.after)}))
        << c.what;
  }
}

TEST_F(RewriteSecurityLevelsTest, AFileNotOfWholeRecordsFaultsWithNoRecordWritten) {
  // Patched in place without a backup: the fault must come before the
  // first record is written back.
  host_test::ArrangeAreas(host::areaTable, 3, "3 2 1");
  std::vector<uint8_t> partial = support::JoinRecords(
      {SecurityLevelRecord("One", 1, {1}, {1}), SecurityLevelRecord("Two", 2, {2, 3}, {1}), std::vector<uint8_t>(100, 0x20)});
  WriteFileBytes(dat, partial);
  const platform::RunTimeFault fault = support::RunTimeFaultOf([&] { host::RewriteSecurityLevels(); });
  EXPECT_EQ(fault.number, platform::kFaultPartialRecord);
  EXPECT_EQ(ReadFileBytes(dat), partial);
}

TEST_F(RewriteSecurityLevelsTest, WithoutItsWindowOrAnEmptyFileNothingChanges) {
  host_test::ArrangeAreas(host::areaTable, 3, "3 2 1");
  std::vector<uint8_t> level = SecurityLevelRecord("One", 1, {1}, {3});
  WriteFileBytes(dat, level);
  ui::FailWindowOpens(true);
  host::RewriteSecurityLevels();
  EXPECT_EQ(ReadFileBytes(dat), level);

  ui::FailWindowOpens(false);
  WriteFileBytes(dat, {});
  host::RewriteSecurityLevels();
  EXPECT_TRUE(ReadFileBytes(dat).empty());
  EXPECT_EQ(ui::OpenWindowCount(), 0);
}

TEST_F(RewriteSecurityLevelsTest, AMissingFileIsFatal) {
  ASSERT_NO_FATAL_FAILURE(
      support::ExpectFatalOpenReport(recorder, host::RewriteSecurityLevels, home.path + "SECLEVEL.DAT"));
  EXPECT_FALSE(support::PathExists(dat));
}

}  // namespace

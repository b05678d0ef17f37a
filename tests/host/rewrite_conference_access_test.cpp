#include <gtest/gtest.h>

#include <filesystem>

#include "host/area_table.h"
#include "host/conference_record.h"
#include "host/program_values.h"
#include "host/rewrite_conference_access.h"
#include "host_files_fixture.h"
#include "platform/failures.h"
#include "rewrite_test_support.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace {

using support::ConferenceRecord;
using support::PathExists;
using support::ReadFileBytes;
using support::WriteFileBytes;

constexpr size_t kRecord = host::kConferenceRecordSize;
constexpr size_t kAccess = host::kConferenceAccessOffset;

struct RewriteConferenceAccessTest : host_test::HostFilesTest {
  // Initialised from home.path, so home has to stay declared above it: members are built in
  // declaration order.
  std::string dat = home.path + "CONFDESC.DAT";
};

// The record as it must come out: the same bytes with only the access set replaced.
std::vector<uint8_t> WithAccess(std::vector<uint8_t> record, const std::vector<int>& access) {
  std::vector<uint8_t> set = support::AreaSetBytes(access);
  // record is a by-value copy, so the caller's original stays intact and can still be compared
  // with the backup afterwards.
  std::copy(set.begin(), set.end(), record.begin() + kAccess);
  return record;
}

TEST_F(RewriteConferenceAccessTest, CarriesEveryConferenceOverAndKeepsTheOldFileAsBackup) {
  // Areas 2 and 5 of the first conference become 2 and 4 once area 3 is
  // deleted; the cleared area 4 loses its access; the second conference
  // has no access at all and stays empty.
  host_test::ArrangeAreas(host::areaTable, 6, "1 2 3D 4C 5 6");
  std::vector<std::vector<uint8_t>> before = {ConferenceRecord("Main", 1, {2, 4, 5}), ConferenceRecord("Quiet", 2, {}),
                                              ConferenceRecord("Everything", 3, {1, 2, 3, 4, 5, 6})};
  WriteFileBytes(dat, support::JoinRecords(before));
  WriteFileBytes(home.path + "CONFDESC.DVT", {1, 2, 3});  // an earlier run's backup

  host::RewriteConferenceAccess();

  std::vector<uint8_t> expected = support::JoinRecords(
      {WithAccess(before[0], {2, 4}), WithAccess(before[1], {}), WithAccess(before[2], {1, 2, 4, 5})});
  EXPECT_EQ(ReadFileBytes(dat), expected);
  EXPECT_EQ(ReadFileBytes(home.path + "CONFDESC.DVT"), support::JoinRecords(before));
  EXPECT_FALSE(PathExists(home.path + "CONFDESC.$$$"));
  EXPECT_TRUE(recorder.reports().empty());
  EXPECT_EQ(ui::OpenWindowCount(), 0);
}

TEST_F(RewriteConferenceAccessTest, FollowsTheSharedRemappingRules) {
  for (const host_test::RemapCase& c : host_test::RemapCases()) {
    host_test::ArrangeAreas(host::areaTable, c.areaCount, c.plan);
    std::vector<uint8_t> before = ConferenceRecord("Conference", 7, c.before);
    WriteFileBytes(dat, before);

    host::RewriteConferenceAccess();

    EXPECT_EQ(ReadFileBytes(dat), WithAccess(before, c.after)) << c.what;
  }
}

TEST_F(RewriteConferenceAccessTest, AnEmptyFileGivesAnEmptyFileAndAnEmptyBackup) {
  host_test::ArrangeAreas(host::areaTable, 3, "2D");
  WriteFileBytes(dat, {});
  host::RewriteConferenceAccess();
  EXPECT_TRUE(PathExists(dat));
  EXPECT_TRUE(ReadFileBytes(dat).empty());
  EXPECT_TRUE(PathExists(home.path + "CONFDESC.DVT"));
  EXPECT_TRUE(ReadFileBytes(home.path + "CONFDESC.DVT").empty());
}

TEST_F(RewriteConferenceAccessTest, WithoutItsWindowTheStepWritesNothing) {
  host_test::ArrangeAreas(host::areaTable, 3, "2D");
  std::vector<uint8_t> before = ConferenceRecord("Main", 1, {1, 2, 3});
  WriteFileBytes(dat, before);
  ui::FailWindowOpens(true);
  host::RewriteConferenceAccess();
  EXPECT_EQ(ReadFileBytes(dat), before);
  EXPECT_FALSE(PathExists(home.path + "CONFDESC.DVT"));
}

TEST_F(RewriteConferenceAccessTest, BadFilesLeaveCONFDESCUnchanged) {
  host_test::ArrangeAreas(host::areaTable, 3, "2D");
  std::vector<uint8_t> before = ConferenceRecord("Main", 1, {1, 2, 3});

  // CONFDESC.$$$ cannot be created: fatal.
  WriteFileBytes(dat, before);
  std::filesystem::create_directory(home.path + "CONFDESC.$$$");
  ASSERT_NO_FATAL_FAILURE(
      support::ExpectFatalOpenReport(recorder, host::RewriteConferenceAccess, home.path + "CONFDESC.$$$"));
  EXPECT_EQ(ReadFileBytes(dat), before);
  std::filesystem::remove(home.path + "CONFDESC.$$$");

  // Not a whole number of records: a run-time fault before anything is written.
  std::vector<uint8_t> partial = support::JoinRecords({before, std::vector<uint8_t>(kRecord / 2, 0x33)});
  WriteFileBytes(dat, partial);
  const platform::RunTimeFault fault = support::RunTimeFaultOf([&] { host::RewriteConferenceAccess(); });
  EXPECT_EQ(fault.number, platform::kFaultPartialRecord);
  EXPECT_EQ(ReadFileBytes(dat), partial);
  EXPECT_FALSE(PathExists(home.path + "CONFDESC.$$$"));
  EXPECT_FALSE(PathExists(home.path + "CONFDESC.DVT"));

  // Missing altogether: fatal.
  std::filesystem::remove(dat);
  EXPECT_THROW(host::RewriteConferenceAccess(), platform::ProgramEnd);
  EXPECT_EQ(recorder.reports().back().message, "Error opening: " + home.path + "CONFDESC.DAT");
}

}  // namespace

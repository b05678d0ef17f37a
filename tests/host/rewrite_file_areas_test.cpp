#include <gtest/gtest.h>

#include <filesystem>

#include "host/area_table.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/rewrite_file_areas.h"
#include "host_files_fixture.h"
#include "platform/counted_string.h"
#include "platform/failures.h"
#include "rewrite_test_support.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace {

using support::PathExists;
using support::ReadFileBytes;
using support::WriteFileBytes;

constexpr size_t kRecord = host::kFileAreaRecordSize;

struct RewriteFileAreasTest : host_test::HostFilesTest {
  // Area 3's name fills the field; area 4's stored length runs past it.
  std::vector<std::string> names{"Uploads", "Games", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "Utilities and more of them, 35 ch",
                                 "Text files"};
  // Depends on home being declared earlier, since members are built in declaration order.
  std::string dat = home.path + "FILEAREA.DAT";
  std::vector<uint8_t> original;

  void SetUp() override {
    HostFilesTest::SetUp();
    support::WriteFileAreas(dat, names);
    original = ReadFileBytes(dat);
  }
  void Arrange(const std::string& plan) { host_test::ArrangeAreas(host::areaTable, 5, plan); }
  std::vector<uint8_t> OldRecord(size_t number) { return support::RecordOf(original, kRecord, number); }
};

// Byte 0 holds the length, 24, and the text fills bytes 1 to 24. Whatever the old name had from
// byte 25 on stays, so a full 30-character name keeps its tail.
std::vector<uint8_t> ClearedRecord(std::vector<uint8_t> record) {
  const std::string_view cleared = "Cleared by Dovetal v1.07";
  record[0] = 24;
  std::copy(cleared.begin(), cleared.end(), record.begin() + 1);
  return record;
}

TEST_F(RewriteFileAreasTest, WritesTheNewOrderAndKeepsTheOldFileAsBackup) {
  struct Case {
    const char* plan;
    // Area numbers start at 1, which leaves the sign free to mark clearing: 1 5 2D 3C 4 becomes 1,
    // 5, -3, 4, with area 2 dropped.
    std::vector<int> newOrder;  // old numbers; negative: cleared
  } cases[] = {
      {"1 5 2D 3C 4", {1, 5, -3, 4}},   // moved, deleted, cleared
      {"", {1, 2, 3, 4, 5}},            // nothing changed: an identical copy
      {"4C 1 2 3 5", {-4, 1, 2, 3, 5}}, // cleared and moved to the front
      {"1D 2D 3D 4D 5D", {}},           // everything deleted: an empty file
  };
  for (const Case& c : cases) {
    // The case before has replaced FILEAREA.DAT, so the five original records are put back before
    // the next plan runs.
    support::WriteFileAreas(dat, names);
    WriteFileBytes(home.path + "FILEAREA.DVT", {7, 7, 7});  // an earlier run's backup
    Arrange(c.plan);

    host::RewriteFileAreas();

    std::vector<std::vector<uint8_t>> expected;
    for (int number : c.newOrder)
      expected.push_back(number > 0 ? OldRecord(static_cast<size_t>(number))
                                    : ClearedRecord(OldRecord(static_cast<size_t>(-number))));
    EXPECT_EQ(ReadFileBytes(dat), support::JoinRecords(expected)) << c.plan;
    EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DVT"), original) << c.plan;
    EXPECT_FALSE(PathExists(home.path + "FILEAREA.$$$")) << c.plan;
  }
  EXPECT_TRUE(recorder.reports().empty());
  EXPECT_EQ(ui::OpenWindowCount(), 0);
}

TEST_F(RewriteFileAreasTest, AClearedNameKeepsTheFieldsLastSixBytes) {
  Arrange("3C");
  host::RewriteFileAreas();
  // Areas listed in a plan come first and the unlisted ones follow, so 3C moves area 3 into record
  // 1.
  std::vector<uint8_t> record = support::RecordOf(ReadFileBytes(dat), kRecord, 1);
  EXPECT_EQ(platform::ReadCountedString(record, 0, 30), "Cleared by Dovetal v1.07");
  // The old name ends in YZ1234, its characters 25 to 30, just past the 24 characters of the new
  // text.
  EXPECT_EQ(std::string(record.begin() + 25, record.begin() + 31), "YZ1234");
}

TEST_F(RewriteFileAreasTest, WithoutItsWindowTheStepWritesNothing) {
  Arrange("2D 3C");
  ui::FailWindowOpens(true);
  host::RewriteFileAreas();
  EXPECT_EQ(ReadFileBytes(dat), original);
  EXPECT_FALSE(PathExists(home.path + "FILEAREA.DVT"));
  // This checks that nothing was written to the temporary file, not whether it exists.
  EXPECT_TRUE(ReadFileBytes(home.path + "FILEAREA.$$$").empty());
}

TEST_F(RewriteFileAreasTest, FilesThatCannotBeOpenedAreFatal) {
  Arrange("2D");
  std::filesystem::create_directory(home.path + "FILEAREA.$$$");  // cannot be created as a file
  ASSERT_NO_FATAL_FAILURE(
      support::ExpectFatalOpenReport(recorder, host::RewriteFileAreas, home.path + "FILEAREA.$$$"));
  EXPECT_EQ(ReadFileBytes(dat), original);
  EXPECT_FALSE(PathExists(home.path + "FILEAREA.DVT"));

  std::filesystem::remove(dat);
  EXPECT_THROW(host::RewriteFileAreas(), platform::ProgramEnd);
  EXPECT_EQ(recorder.reports().back().message, "Error opening: " + home.path + "FILEAREA.DAT");
}

TEST_F(RewriteFileAreasTest, AFileThatNoLongerMatchesTheTableFaultsBeforeAnythingChanges) {
  Arrange("5 1 2 3 4");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int fault;
  } cases[] = {
      {"partial record", [&] { auto b = original; b.resize(b.size() + 10, 0x41); return b; }(), platform::kFaultPartialRecord},
      {"record 5 gone", std::vector<uint8_t>(original.begin(), original.begin() + 4 * kRecord), platform::kFaultShortRead},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dat, c.bytes);
    const platform::RunTimeFault fault = support::RunTimeFaultOf([&] { host::RewriteFileAreas(); });
    EXPECT_EQ(fault.number, c.fault) << c.what;
    EXPECT_EQ(ReadFileBytes(dat), c.bytes) << c.what;
    EXPECT_FALSE(PathExists(home.path + "FILEAREA.DVT")) << c.what;
    ui::InitScreen();  // the fault left the status window open
  }
}

}  // namespace

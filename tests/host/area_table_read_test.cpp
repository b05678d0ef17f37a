#include <gtest/gtest.h>
#include <unistd.h>

#include "host/area_table.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/read_area_table.h"
#include "host_files_fixture.h"
#include "platform/dos_error.h"
#include "platform/failures.h"
#include "platform/file_fault.h"
#include "support/host_fixture.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace {

using support::ReadFileBytes;
using support::TempDir;
using support::WriteFileBytes;

struct AreaTableReadTest : host_test::HostFilesTest {
  std::string fileAreas;
  void SetUp() override {
    HostFilesTest::SetUp();
    fileAreas = home.path + "FILEAREA.DAT";
    host::AppendArea(host::areaTable, "left over from an earlier read");
  }
};

std::vector<std::string> NamesInOrder() {
  std::vector<std::string> names;
  for (const host::AreaNode* node = host::areaTable.head; node; node = node->next) names.emplace_back(host::AreaName(*node));
  return names;
}

TEST_F(AreaTableReadTest, OneEntryPerRecordInFileOrder) {
  std::string longName(35, 'L');
  // Index 29 is the last character kept: the stored name becomes 29 times L and then x, and the Y
  // after it must not appear.
  longName.replace(29, 6, "xYZZZZ");  // the 30th character is 'x'
  // High, control and escape bytes have to reach the table unchanged, neither converted nor
  // filtered.
  std::string oddBytes = "Caf\x82 M\x81nchen\x01\x1B[2J\xFF";
  support::WriteFileAreas(fileAreas, {"Uploads", longName, oddBytes});
  std::vector<uint8_t> before = ReadFileBytes(fileAreas);
  std::string screenBefore = ui::RowText(12);

  host::ReadAreaTable();

  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"Uploads", longName.substr(0, 30), oddBytes}));
  EXPECT_EQ(host::areaTable.count, 3);
  EXPECT_EQ(host::areaTable.head->prev, nullptr);
  // Walking forward from the head must end at the tail, and the loop below checks the back links,
  // so both directions of the list agree.
  EXPECT_EQ(host::areaTable.tail, host::AreaAt(host::areaTable, 3));
  int expectedNumber = 1;
  for (const host::AreaNode* node = host::areaTable.head; node; node = node->next, ++expectedNumber) {
    EXPECT_EQ(node->oldNumber, expectedNumber);
    EXPECT_FALSE(node->tagged || node->deleted || node->cleared);
    if (node->next) {
      EXPECT_EQ(node->next->prev, node);
    }
  }
  EXPECT_EQ(ReadFileBytes(fileAreas), before);
  EXPECT_EQ(ui::OpenWindowCount(), 0);  // the " Reading Data " window is gone again
  EXPECT_EQ(ui::RowText(12), screenBefore);
  EXPECT_TRUE(recorder.reports().empty());
}

TEST_F(AreaTableReadTest, AnEmptyFileGivesAnEmptyTable) {
  WriteFileBytes(fileAreas, {});
  host::ReadAreaTable();
  EXPECT_EQ(host::areaTable.count, 0);
  // The stale entry has to go even though there is no record to take its place.
  EXPECT_EQ(host::areaTable.head, nullptr);
  EXPECT_EQ(host::areaTable.tail, nullptr);
  EXPECT_TRUE(recorder.reports().empty());
}

TEST_F(AreaTableReadTest, ReadsEvenWhenTheStatusWindowCannotOpen) {
  support::WriteFileAreas(fileAreas, {"A", "B"});
  // The status window is only a courtesy here: unlike the action log, the read goes on without it.
  ui::FailWindowOpens(true);
  host::ReadAreaTable();
  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(AreaTableReadTest, AMissingFileIsFatalAndNamesIt) {
  ASSERT_NO_FATAL_FAILURE(support::ExpectFatalOpenReport(recorder, host::ReadAreaTable, home.path + "FILEAREA.DAT"));
  EXPECT_FALSE(support::PathExists(fileAreas));
}

TEST_F(AreaTableReadTest, ATrailingPartialRecordIsARunTimeFaultNamingTheFileAsOnDisk) {
  const std::string onDisk = home.path + "filearea.dat";  // the program asks for FILEAREA.DAT
  support::WriteFileAreas(onDisk, {"A", "B"});
  std::vector<uint8_t> bytes = ReadFileBytes(onDisk);
  bytes.resize(bytes.size() + 100, 0x41);
  WriteFileBytes(onDisk, bytes);
  const platform::RunTimeFault fault = support::RunTimeFaultOf([&] { host::ReadAreaTable(); });
  EXPECT_EQ(fault.number, platform::kFaultPartialRecord);
  EXPECT_EQ(fault.where, "partial record in " + onDisk);
  EXPECT_EQ(ReadFileBytes(onDisk), bytes);
}

TEST_F(AreaTableReadTest, AFailingReadIsARunTimeFaultWithTheDosError) {
  support::WriteFileAreas(fileAreas, {"A", "B", "C"});
  platform::ArmFileFault(3, platform::kDosGeneralFailure, "filearea");  // open, size, first read
  const platform::RunTimeFault fault = support::RunTimeFaultOf([&] { host::ReadAreaTable(); });
  EXPECT_EQ(fault.number, platform::kDosGeneralFailure);
  EXPECT_TRUE(platform::FileFaultFired());
}

// FILEAREA.DAT is read many records at a time: records on either side of a
// block's end, and the last of a block that is not full, come out whole and
// in order.
TEST_F(AreaTableReadTest, ALargeFileIsReadWholeAcrossItsBlocks) {
  std::vector<std::string> names;
  for (int number = 1; number <= 700; ++number) names.push_back("Area " + std::to_string(number) + std::string(number % 31, '#'));
  support::WriteFileAreas(fileAreas, names);
  const long operationsBefore = platform::FileOperationCount();

  host::ReadAreaTable();

  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back(name.substr(0, host::kFileAreaNameMaxLength));
  EXPECT_EQ(NamesInOrder(), expected);
  EXPECT_EQ(host::areaTable.tail->oldNumber, 700);
  // Open, size, four reads of up to 64 KiB, close: not a read per record.
  EXPECT_EQ(platform::FileOperationCount() - operationsBefore, 7);
}

TEST_F(AreaTableReadTest, AFailingReadOfALaterBlockIsARunTimeFault) {
  support::WriteFileAreas(fileAreas, std::vector<std::string>(500, "A"));
  platform::ArmFileFault(4, platform::kDosGeneralFailure, "filearea");  // open, size, first block, second block
  try {
    host::ReadAreaTable();
    FAIL() << "no fault";
  } catch (const platform::RunTimeFault& fault) {
    EXPECT_EQ(fault.number, platform::kDosGeneralFailure);
    EXPECT_EQ(fault.where, "reading " + fileAreas);
  }
}

// The table grows only while it is built, but whatever the list order is
// when it grows, every link is carried over to the moved entries.
TEST(AreaTableGrowth, LinksSurviveTheTableGrowing) {
  host::AreaTable table;
  for (int number = 1; number <= 3; ++number) host::AppendArea(table, std::to_string(number));
  host::AreaNode& last = table.storage.back();
  host::UnlinkArea(table, last);
  host::LinkAreaBefore(table, last, *table.head);  // 3 1 2
  host::AppendArea(table, std::string(40, 'x'));
  for (int number = 5; number <= 200; ++number) host::AppendArea(table, std::to_string(number));

  std::vector<std::string> order;
  const host::AreaNode* previous = nullptr;
  for (const host::AreaNode* node = table.head; node; previous = node, node = node->next) {
    EXPECT_EQ(node->prev, previous);
    order.emplace_back(host::AreaName(*node));
  }
  EXPECT_EQ(table.tail, previous);
  ASSERT_EQ(order.size(), 200u);
  EXPECT_EQ((std::vector<std::string>(order.begin(), order.begin() + 5)),
            (std::vector<std::string>{"3", "1", "2", std::string(30, 'x'), "5"}));
  EXPECT_EQ(order.back(), "200");
  EXPECT_EQ(table.count, 200);
}

}  // namespace

TEST(AreaTableReadLimits, MoreAreasThanAnAreaNumberHoldsIsARunTimeFault) {
  TempDir home;
  support::ReportRecorder recorder;
  ui::InitScreen();
  host::programValues.homeDir = home.path;
  // A sparse file of 65,536 whole records: area 65,536 would wrap to 0.
  const std::string fileAreas = home.path + "FILEAREA.DAT";
  WriteFileBytes(fileAreas, {});
  ASSERT_EQ(truncate(fileAreas.c_str(), 65536L * static_cast<long>(host::kFileAreaRecordSize)), 0);
  const platform::RunTimeFault fault = support::RunTimeFaultOf([&] { host::ReadAreaTable(); });
  EXPECT_EQ(fault.number, platform::kFaultTooManyAreas);
}

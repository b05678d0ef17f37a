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
  for (const host::AreaNode* node = host::areaTable.head; node; node = node->next) names.push_back(node->name);
  return names;
}

TEST_F(AreaTableReadTest, OneEntryPerRecordInFileOrder) {
  std::string longName(35, 'L');
  longName.replace(29, 6, "xYZZZZ");  // the 30th character is 'x'
  std::string oddBytes = "Caf\x82 M\x81nchen\x01\x1B[2J\xFF";
  support::WriteFileAreas(fileAreas, {"Uploads", longName, oddBytes});
  std::vector<uint8_t> before = ReadFileBytes(fileAreas);
  std::string screenBefore = ui::RowText(12);

  host::ReadAreaTable();

  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"Uploads", longName.substr(0, 30), oddBytes}));
  EXPECT_EQ(host::areaTable.count, 3);
  EXPECT_EQ(host::areaTable.head->prev, nullptr);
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
  EXPECT_EQ(host::areaTable.head, nullptr);
  EXPECT_EQ(host::areaTable.tail, nullptr);
  EXPECT_TRUE(recorder.reports().empty());
}

TEST_F(AreaTableReadTest, ReadsEvenWhenTheStatusWindowCannotOpen) {
  support::WriteFileAreas(fileAreas, {"A", "B"});
  ui::FailWindowOpens(true);
  host::ReadAreaTable();
  EXPECT_EQ(NamesInOrder(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(AreaTableReadTest, AMissingFileIsFatalAndNamesIt) {
  EXPECT_THROW(host::ReadAreaTable(), platform::ProgramEnd);
  ASSERT_EQ(recorder.reports().size(), 1u);
  EXPECT_EQ(recorder.reports()[0].message, "Error opening: " + home.path + "FILEAREA.DAT");
  EXPECT_TRUE(recorder.reports()[0].fatal);
  EXPECT_FALSE(support::PathExists(fileAreas));
}

TEST_F(AreaTableReadTest, ATrailingPartialRecordIsARunTimeFaultNamingTheFileAsOnDisk) {
  const std::string onDisk = home.path + "filearea.dat";  // the program asks for FILEAREA.DAT
  support::WriteFileAreas(onDisk, {"A", "B"});
  std::vector<uint8_t> bytes = ReadFileBytes(onDisk);
  bytes.resize(bytes.size() + 100, 0x41);
  WriteFileBytes(onDisk, bytes);
  try {
    host::ReadAreaTable();
    FAIL() << "no fault";
  } catch (const platform::RunTimeFault& fault) {
    EXPECT_EQ(fault.number, platform::kFaultPartialRecord);
    EXPECT_EQ(fault.where, "partial record in " + onDisk);
  }
  EXPECT_EQ(ReadFileBytes(onDisk), bytes);
}

TEST_F(AreaTableReadTest, AFailingReadIsARunTimeFaultWithTheDosError) {
  support::WriteFileAreas(fileAreas, {"A", "B", "C"});
  platform::ArmFileFault(3, platform::kDosGeneralFailure, "filearea");  // open, size, first read
  try {
    host::ReadAreaTable();
    FAIL() << "no fault";
  } catch (const platform::RunTimeFault& fault) {
    EXPECT_EQ(fault.number, platform::kDosGeneralFailure);
  }
  EXPECT_TRUE(platform::FileFaultFired());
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
  try {
    host::ReadAreaTable();
    FAIL() << "no fault";
  } catch (const platform::RunTimeFault& fault) {
    EXPECT_EQ(fault.number, platform::kFaultTooManyAreas);
  }
}

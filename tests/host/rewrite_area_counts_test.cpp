#include <gtest/gtest.h>

#include <filesystem>

#include "host/area_table.h"
#include "host/host_config.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/update_area_counts.h"
#include "host_files_fixture.h"
#include "platform/failures.h"
#include "platform/little_endian.h"
#include "rewrite_test_support.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace {

using support::ReadFileBytes;
using support::WriteFileBytes;

struct UpdateAreaCountsTest : host_test::HostFilesTest {
  support::TempDir nodes;

  void SetUp() override {
    HostFilesTest::SetUp();
    host::makewildRecord.clear();
    host::nodeinfoRecord.clear();
  }
  // MAKEWILD.DAT and NODEINFO.DAT of two records each, NODEINFO.DAT in
  // `nodeinfoDir`, the first records written as the host has them now.
  void WriteConfiguration(const std::string& nodeinfoDir, const std::string& nodeinfoFile) {
    std::vector<uint8_t> makewild = support::MakewildRecord({home.path, nodeinfoDir, 0, 0, 99});
    WriteFileBytes(home.path + "makewild.dat", support::JoinRecords({makewild, support::FillerBytes(host::kMakewildRecordSize, 2)}));
    WriteFileBytes(nodeinfoFile,
                   support::JoinRecords({support::NodeinfoRecord(-5), support::FillerBytes(host::kNodeinfoRecordSize, 3)}));
  }
};

TEST_F(UpdateAreaCountsTest, WritesBothCountsIntoTheFirstRecordsAsTheyAreOnDisk) {
  struct Case {
    const char* plan;
    uint16_t areas;
  } cases[] = {{"1 2D 3C 4 5", 4}, {"1D 2D 3D 4D 5D", 0}, {"5 4 3 2 1", 5}};
  for (const Case& c : cases) {
    host_test::ArrangeAreas(host::areaTable, 5, c.plan);
    WriteConfiguration(nodes.path, nodes.path + "NODEINFO.DAT");
    std::vector<uint8_t> makewild = ReadFileBytes(home.path + "makewild.dat");
    std::vector<uint8_t> nodeinfo = ReadFileBytes(nodes.path + "NODEINFO.DAT");
    host::makewildRecord.assign(host::kMakewildRecordSize, 0);  // the start-up copy is not what is written
    host::programValues.fileCount = 4321;

    host::UpdateAreaCounts();

    platform::WriteU16(makewild.data() + host::kMakewildAreaCountOffset, c.areas);
    platform::WriteI32(nodeinfo.data() + host::kNodeinfoFileCountOffset, 4321);
    EXPECT_EQ(ReadFileBytes(home.path + "makewild.dat"), makewild) << c.plan;
    EXPECT_EQ(ReadFileBytes(nodes.path + "NODEINFO.DAT"), nodeinfo) << c.plan;
    EXPECT_EQ(host::programValues.areaCount, c.areas);
    EXPECT_EQ(host::makewildRecord, support::RecordOf(makewild, host::kMakewildRecordSize, 1));
    EXPECT_EQ(host::nodeinfoRecord, support::RecordOf(nodeinfo, host::kNodeinfoRecordSize, 1));
  }
  EXPECT_TRUE(recorder.reports().empty());
  EXPECT_EQ(ui::OpenWindowCount(), 0);
}

TEST_F(UpdateAreaCountsTest, NodeinfoPathIsTheDirectoryTextFollowedByTheName) {
  // No separator is put between them.
  host_test::ArrangeAreas(host::areaTable, 2, "");
  WriteConfiguration(nodes.path + "node1", nodes.path + "node1NODEINFO.DAT");
  host::programValues.fileCount = 7;
  host::UpdateAreaCounts();
  int32_t count = 0;
  platform::ReadI32At(ReadFileBytes(nodes.path + "node1NODEINFO.DAT"), host::kNodeinfoFileCountOffset, count);
  EXPECT_EQ(count, 7);
}

TEST_F(UpdateAreaCountsTest, WithoutItsWindowNeitherFileChanges) {
  host_test::ArrangeAreas(host::areaTable, 5, "1D");
  WriteConfiguration(nodes.path, nodes.path + "NODEINFO.DAT");
  std::vector<uint8_t> makewild = ReadFileBytes(home.path + "makewild.dat");
  std::vector<uint8_t> nodeinfo = ReadFileBytes(nodes.path + "NODEINFO.DAT");
  ui::FailWindowOpens(true);
  host::UpdateAreaCounts();
  EXPECT_EQ(ReadFileBytes(home.path + "makewild.dat"), makewild);
  EXPECT_EQ(ReadFileBytes(nodes.path + "NODEINFO.DAT"), nodeinfo);
}

TEST_F(UpdateAreaCountsTest, FilesThatCannotBeOpenedAreFatalAndNamed) {
  host_test::ArrangeAreas(host::areaTable, 5, "1D");
  EXPECT_THROW(host::UpdateAreaCounts(), platform::ProgramEnd);
  EXPECT_EQ(recorder.reports().back().message, "Error opening: " + home.path + "MAKEWILD.DAT");

  // MAKEWILD.DAT is written before NODEINFO.DAT is opened, and stays written.
  WriteConfiguration(nodes.path, nodes.path + "NODEINFO.DAT");
  std::filesystem::remove(nodes.path + "NODEINFO.DAT");
  ui::InitScreen();
  EXPECT_THROW(host::UpdateAreaCounts(), platform::ProgramEnd);
  EXPECT_EQ(recorder.reports().back().message, "Error opening: " + nodes.path + "NODEINFO.DAT");
  EXPECT_TRUE(recorder.reports().back().fatal);
  uint16_t areas = 0;
  platform::ReadU16At(ReadFileBytes(home.path + "makewild.dat"), host::kMakewildAreaCountOffset, areas);
  EXPECT_EQ(areas, 4);
}

}  // namespace

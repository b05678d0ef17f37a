#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/host_config.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host_files_fixture.h"
#include "platform/failures.h"
#include "support/host_fixture.h"
#include "support/temp_dir.h"

namespace {

using support::MakewildFields;
using support::ReadFileBytes;
using support::TempDir;
using support::WriteFileBytes;

struct HostConfigTest : host_test::HostFilesTest {
  TempDir other;
  void SetUp() override {
    HostFilesTest::SetUp();
    host::programValues.areaCount = -1;
    host::programValues.fileCount = -1;
  }
};

TEST_F(HostConfigTest, ReadsEveryValueAndKeepsTheRecordsWhole) {
  // NODEINFO.DAT lives in another directory than the home; areaCount differs
  // from the number of FILEAREA.DAT records and is taken as stored. The files
  // are named in lower case on disk: host file names are not case-sensitive.
  MakewildFields fields{"F:\\BBS\\FILES\\", other.path, 1, 2, 7};
  std::vector<uint8_t> makewild = support::MakewildRecord(fields);
  makewild.resize(host::kMakewildRecordSize * 2, 0x55);  // only the first record counts
  WriteFileBytes(home.path + "makewild.dat", makewild);
  WriteFileBytes(other.path + "nodeinfo.dat", support::NodeinfoRecord(123456));
  support::WriteFileAreas(home.path + "FILEAREA.DAT", {"Uploads", "Games"});

  host::ReadHostConfig();

  EXPECT_EQ(host::programValues.areaCount, 7);
  EXPECT_EQ(host::programValues.fileCount, 123456);
  EXPECT_EQ(host::DatabaseDir(), "F:\\BBS\\FILES\\");
  EXPECT_EQ(host::NodeinfoDir(), other.path);
  EXPECT_TRUE(host::MultiUser());
  EXPECT_TRUE(host::JournalMode());
  EXPECT_EQ(host::makewildRecord, std::vector<uint8_t>(makewild.begin(), makewild.begin() + host::kMakewildRecordSize));
  EXPECT_EQ(host::nodeinfoRecord, support::NodeinfoRecord(123456));
  EXPECT_TRUE(recorder.reports().empty());
}

TEST_F(HostConfigTest, SharedAndJournalFlagsAsStored) {
  struct Case {
    uint8_t multiUser, journalMode;
    bool shared, journal;
  } cases[] = {{0, 0, false, false}, {0x80, 1, true, false}, {1, 3, true, false}, {0, 2, false, true}};
  for (const Case& c : cases) {
    WriteFileBytes(home.path + "MAKEWILD.DAT", support::MakewildRecord({home.path, home.path, c.multiUser, c.journalMode, 0}));
    WriteFileBytes(home.path + "NODEINFO.DAT", support::NodeinfoRecord(-1));
    host::ReadHostConfig();
    EXPECT_EQ(host::MultiUser(), c.shared) << int(c.multiUser);
    EXPECT_EQ(host::JournalMode(), c.journal) << int(c.journalMode);
    EXPECT_EQ(host::programValues.fileCount, -1);
  }
}

TEST_F(HostConfigTest, AFileThatCannotBeOpenedIsFatalAndNamesItAndWhy) {
  // MAKEWILD.DAT missing; NODEINFO.DAT missing from the directory MAKEWILD
  // names, even though the home holds one; that directory missing altogether;
  // a drive without its setting; a directory where the file should be.
  std::string missingDir = other.path + "gone/";
  // A setting inherited from the environment would give drive Q: a directory and change the
  // expected reason.
  unsetenv("DOVETAL_DRIVE_Q");
  ASSERT_EQ(mkdir((other.path + "sub").c_str(), 0755), 0);
  // A directory bearing the file's name: it exists, so the reason must differ from that of a
  // missing file.
  ASSERT_EQ(mkdir((other.path + "sub/NODEINFO.DAT").c_str(), 0755), 0);
  struct Case {
    bool makewild;
    std::string nodeinfoDir;
    std::string message;
    std::string reason;
  } cases[] = {
      {false, home.path, "Error opening: " + home.path + "MAKEWILD.DAT", "Reason: file not found"},
      {true, other.path, "Error opening: " + other.path + "NODEINFO.DAT", "Reason: file not found"},
      {true, missingDir, "Error opening: " + missingDir + "NODEINFO.DAT", "Reason: no such directory"},
      {true, "Q:\\NODES\\", "Error opening: Q:\\NODES\\NODEINFO.DAT", "Reason: no DOVETAL_DRIVE_Q setting for drive Q:"},
      {true, other.path + "sub/", "Error opening: " + other.path + "sub/NODEINFO.DAT", "Reason: it is a directory"},
  };
  // Stays in the home directory for every case. It must not serve as a fallback when the named
  // directory has no such file, nor hide a missing MAKEWILD.DAT in the first case.
  WriteFileBytes(home.path + "NODEINFO.DAT", support::NodeinfoRecord(5));
  for (const Case& c : cases) {
    // Removes the previous case's file, so a case with makewild false really starts without one.
    std::remove((home.path + "MAKEWILD.DAT").c_str());
    std::vector<uint8_t> makewild = support::MakewildRecord({home.path, c.nodeinfoDir, 0, 0, 3});
    if (c.makewild) WriteFileBytes(home.path + "MAKEWILD.DAT", makewild);
    // A fresh recorder for each case, hiding the fixture's, so that exactly one report can be
    // expected each time.
    support::ReportRecorder recorder;
    EXPECT_THROW(host::ReadHostConfig(), platform::ProgramEnd);
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].message, c.message);
    EXPECT_EQ(recorder.reports()[0].reason, c.reason);
    EXPECT_TRUE(recorder.reports()[0].fatal);
    if (c.makewild) {
      EXPECT_EQ(ReadFileBytes(home.path + "MAKEWILD.DAT"), makewild);
    }
    // A failed start must leave the host's files as they were.
    EXPECT_EQ(ReadFileBytes(home.path + "NODEINFO.DAT"), support::NodeinfoRecord(5));
  }
}

TEST_F(HostConfigTest, AFileShorterThanOneRecordIsARunTimeFault) {
  std::vector<uint8_t> makewild = support::MakewildRecord({home.path, home.path, 0, 0, 3});
  std::vector<uint8_t> nodeinfo = support::NodeinfoRecord(9);
  struct Case {
    size_t makewildSize, nodeinfoSize;
  } cases[] = {{host::kMakewildRecordSize - 1, host::kNodeinfoRecordSize},
               {0, host::kNodeinfoRecordSize},
               {host::kMakewildRecordSize, host::kNodeinfoRecordSize - 1},
               {host::kMakewildRecordSize, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> shortMakewild(makewild.begin(), makewild.begin() + c.makewildSize);
    std::vector<uint8_t> shortNodeinfo(nodeinfo.begin(), nodeinfo.begin() + c.nodeinfoSize);
    WriteFileBytes(home.path + "MAKEWILD.DAT", shortMakewild);
    WriteFileBytes(home.path + "NODEINFO.DAT", shortNodeinfo);
    const platform::RunTimeFault fault = support::RunTimeFaultOf([&] { host::ReadHostConfig(); });
    EXPECT_EQ(fault.number, platform::kFaultShortRead) << "sizes " << c.makewildSize << ", " << c.nodeinfoSize;
    EXPECT_EQ(ReadFileBytes(home.path + "MAKEWILD.DAT"), shortMakewild);
    EXPECT_EQ(ReadFileBytes(home.path + "NODEINFO.DAT"), shortNodeinfo);
  }
  EXPECT_TRUE(recorder.reports().empty());
}

}  // namespace

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/action_log.h"
#include "host/area_table.h"
#include "host/program_identity.h"
#include "host/program_values.h"
#include "host_files_fixture.h"
#include "platform/clock.h"
#include "rewrite_test_support.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "ui/screen.h"

namespace {

using support::PathExists;
using support::ReadFileBytes;

platform::DateTime FixedDay() { return {1996, 3, 7, 14, 30, 0, 0}; }

std::string Header() {
  // The date comes from FixedDay, the two times from the strings SetUp stores, so this text holds
  // only while the three agree.
  return std::string(78, '-') + "\r\n" + "Dovetal v1.07, " + std::string(host::kCopyrightNotice) + "\r\n" +
         "Date: 03/07/1996\r\n"
         "Started: 09:05:03 am   Finished: 09:06:10 am\r\n";
}

// Table after editing: A (old 1), B (2, deleted), C (5), D (3, cleared), E (4).
const char* kWorkedExamplePlan = "1 2D 5 3C 4";

// Deletions give the old number and Clearings the position in the table with deleted areas
// counted, so D shows 4. Changes use the new numbers, which skip B: A 1, C 2, D 3, E 4. Only C
// differs from its old number, so D and E are not listed.
const std::string kWorkedExampleSections =
    "\r\nDeletions:\r\n\r\n"
    "File Area: 2   DELETED!\r\n"
    "\r\nClearings:\r\n\r\n"
    " File Area: 4  CLEARED!\r\n"
    "  -  New Area: 4    |  Old Area: 3\r\n"
    "\r\nChanges:\r\n\r\n"
    "  -  New Area: 2    |  Old Area: 5\r\n";

// A section with nothing to list keeps its heading and gets this line, so an entry has the same
// three sections either way.
const std::string kNothingSections =
    "\r\nDeletions:\r\n\r\n *  None processed!\r\n"
    "\r\nClearings:\r\n\r\n *  None processed!\r\n"
    "\r\nChanges:\r\n\r\n *  None processed!\r\n";

struct ActionLogTest : host_test::HostFilesTest {
  support::TempDir programDir;
  std::string logPath = programDir.path + "DOVETAL.LOG";
  void SetUp() override {
    HostFilesTest::SetUp();
    platform::ReplaceDateTimeSource(FixedDay);
    host::OverrideActionLogDirectory(programDir.path);
    host::programValues.startTime = "09:05:03 am";
    host::programValues.finishTime = "09:06:10 am";
  }
  void TearDown() override {
    unsetenv("DOVETAL_LOG");
    HostFilesTest::TearDown();
  }
  static void WriteRunsEntry() {
    host::WriteActionLog(host::RunsActionLogEntry());
  }
  std::string LogText() { return support::ReadFileText(logPath); }
};

TEST_F(ActionLogTest, TheWorkedExampleIsCreatedThenAppendedTo) {
  host_test::ArrangeAreas(host::areaTable, 5, kWorkedExamplePlan);
  WriteRunsEntry();
  EXPECT_EQ(LogText(), Header() + kWorkedExampleSections);

  host_test::ArrangeAreas(host::areaTable, 5, "");
  WriteRunsEntry();
  EXPECT_EQ(LogText(), Header() + kWorkedExampleSections + Header() + kNothingSections);
  EXPECT_EQ(ui::OpenWindowCount(), 0);
}

TEST_F(ActionLogTest, PositionsAndNumbersAreWrittenWhole) {
  // The cleared area stands third, behind two deleted ones: Clearings shows
  // its position 3, Changes its new number 1.
  host::AreaTable table;
  host_test::ArrangeAreas(table, 1300, "1D 2D 5C 1234D");
  std::string entry = host::ActionLogEntry(table, "03/07/1996", "a", "b");
  auto contains = [&](const std::string& text) { return entry.find(text) != std::string::npos; };
  EXPECT_TRUE(contains("\r\n\r\nFile Area: 1   DELETED!\r\nFile Area: 2   DELETED!\r\nFile Area: 1234 DELETED!\r\n\r\n"));
  EXPECT_TRUE(contains("\r\n\r\n File Area: 3  CLEARED!\r\n  -  New Area: 3    |  Old Area: 5\r\n\r\nChanges:"));
  EXPECT_TRUE(contains("Changes:\r\n\r\n  -  New Area: 1    |  Old Area: 5\r\n  -  New Area: 2    |  Old Area: 3\r\n"));
  EXPECT_TRUE(contains("  -  New Area: 1231  |  Old Area: 1233\r\n  -  New Area: 1232  |  Old Area: 1235\r\n"));
  EXPECT_TRUE(entry.ends_with("  -  New Area: 1297  |  Old Area: 1300\r\n"));
}

TEST_F(ActionLogTest, WithoutItsWindowNoEntryIsWritten) {
  host_test::ArrangeAreas(host::areaTable, 5, kWorkedExamplePlan);
  ui::FailWindowOpens(true);
  WriteRunsEntry();
  EXPECT_FALSE(PathExists(logPath));
}

TEST_F(ActionLogTest, TheLogGoesBesideTheProgramElseToTheHomeDirectoryOrWhereDovetalLogSays) {
  support::TempDir home, elsewhere;
  host::programValues.homeDir = home.path;
  host_test::ArrangeAreas(host::areaTable, 2, "2 1");
  EXPECT_EQ(host::ActionLogPath(), logPath);
  WriteRunsEntry();
  EXPECT_EQ(host::actionLogWritten, logPath);
  EXPECT_TRUE(PathExists(logPath));

  // DOVETAL_LOG names a file, or a directory to hold DOVETAL.LOG.
  setenv("DOVETAL_LOG", (elsewhere.path + "actions.txt").c_str(), 1);
  EXPECT_EQ(host::ActionLogPath(), elsewhere.path + "actions.txt");
  setenv("DOVETAL_LOG", elsewhere.path.c_str(), 1);
  EXPECT_EQ(host::ActionLogPath(), elsewhere.path + "DOVETAL.LOG");
  std::string directoryWithoutSlash = elsewhere.path.substr(0, elsewhere.path.size() - 1);
  setenv("DOVETAL_LOG", directoryWithoutSlash.c_str(), 1);
  EXPECT_EQ(host::ActionLogPath(), directoryWithoutSlash + "/DOVETAL.LOG");
  unsetenv("DOVETAL_LOG");

  // The program's directory cannot be written (an installed program): the
  // entry goes to the home directory instead of ending the run in a fault.
  std::remove(logPath.c_str());
  ASSERT_EQ(chmod(programDir.path.c_str(), 0555), 0);
  ASSERT_EQ(chmod(home.path.c_str(), 0777), 0);
  EXPECT_EQ(support::RunUnprivileged([&] {
    EXPECT_EQ(host::ActionLogPath(), home.path + "DOVETAL.LOG");
    WriteRunsEntry();
    EXPECT_EQ(host::actionLogWritten, home.path + "DOVETAL.LOG");
  }), 0);
  EXPECT_FALSE(PathExists(logPath));
  std::vector<uint8_t> written = ReadFileBytes(home.path + "DOVETAL.LOG");
  EXPECT_NE(std::string(written.begin(), written.end()).find("  -  New Area: 1    |  Old Area: 2"), std::string::npos);
  chmod(programDir.path.c_str(), 0700);
}

// Beside the program only in a directory of the running user's own that no
// group or other user may write, for root as for anyone: another user could
// otherwise have put a file or a link in the log's place. DOVETAL_LOG wins
// everywhere.
TEST_F(ActionLogTest, TheLogIsBesideTheProgramOnlyInADirectoryNoOtherUserCanWrite) {
  if (!support::RunningAsRoot()) GTEST_SKIP() << "the directories of another user are made as root";
  support::TempDir home, elsewhere;
  host::programValues.homeDir = home.path;
  const struct {
    const char* what;
    mode_t mode;
    bool ownedByRunner;
    bool beside;
  } cases[] = {
      {"its own, 0755", 0755, true, true},
      {"its own, 0700", 0700, true, true},
      {"its own, writable by the group", 0775, true, false},
      {"its own, writable by others", 0757, true, false},
      {"its own, writable by all with the sticky bit", 01777, true, false},
      {"another user's, 0755", 0755, false, false},
  };
  for (const bool asRoot : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (asRoot ? ", as root" : ", as an unprivileged user"));
      const uid_t runner = asRoot ? 0 : support::kUnprivilegedUser;
      const uid_t other = asRoot ? support::kUnprivilegedUser : 0;
      ASSERT_EQ(chown(programDir.path.c_str(), c.ownedByRunner ? runner : other, 0), 0);
      ASSERT_EQ(chmod(programDir.path.c_str(), c.mode), 0);
      const auto check = [&] {
        EXPECT_EQ(host::ActionLogPath(), c.beside ? logPath : home.path + "DOVETAL.LOG");
        setenv("DOVETAL_LOG", elsewhere.path.c_str(), 1);
        EXPECT_EQ(host::ActionLogPath(), elsewhere.path + "DOVETAL.LOG");
        unsetenv("DOVETAL_LOG");
      };
      if (asRoot) {
        check();
      } else {
        EXPECT_EQ(support::RunUnprivileged(check), 0);
      }
    }
  }
  ASSERT_EQ(chown(programDir.path.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(programDir.path.c_str(), 0700), 0);
}

}  // namespace

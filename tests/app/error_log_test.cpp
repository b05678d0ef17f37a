#include "app/error_log.h"

#include <sys/stat.h>

#include "app/shell.h"
#include "platform/failures.h"
#include "shell_fixture.h"

namespace {

using app_test::ShellTest;

// Stops at the comma, so the rest of that line is not compared.
const std::string kHeader = std::string(78, '-') + "\r\nDovetal v1.07, ";

TEST_F(ShellTest, OneHeaderPerRunAndEveryMessageAfterAnEmptyLine) {
  app::ReportError("Unable to delete record 12", false);
  app::ReportError("Unable to lock ALLFILES", false);
  EXPECT_TRUE(app::shellState.errorsOccurred);

  // A second run on the next day appends its own header block.
  app::ResetShellState();
  platform::ReplaceDateTimeSource(app_test::NextDay);
  app::ReportError("Error opening: C:\\HOST\\FILEAREA.DAT", false);

  std::string log = ErrorLog();
  size_t first = log.find(kHeader);
  ASSERT_EQ(first, 0u);
  size_t notice = log.find("\r\n", kHeader.size());
  std::string firstRun = log.substr(notice, log.find(kHeader, 1) - notice);
  EXPECT_EQ(firstRun,
            "\r\nDate: 03/07/2026\r\n"
            "\r\nUnable to delete record 12\r\n"
            "\r\nUnable to lock ALLFILES\r\n");
  size_t second = log.find(kHeader, 1);
  ASSERT_NE(second, std::string::npos);
  std::string secondRun = log.substr(log.find("\r\n", second + kHeader.size()));
  EXPECT_EQ(secondRun,
            "\r\nDate: 03/08/2026\r\n"
            "\r\nError opening: C:\\HOST\\FILEAREA.DAT\r\n");
  EXPECT_EQ(log.find(kHeader, second + 1), std::string::npos);
}

TEST_F(ShellTest, AnExistingLogIsAppendedToWhateverTheCaseOfItsName) {
  support::WriteFileBytes(work.path + "dovetal.err", {'o', 'l', 'd', '\r', '\n'});
  app::AppendToErrorLog("new");
  std::string log = support::ReadFileText(work.path + "dovetal.err");
  EXPECT_EQ(log.substr(0, 5), "old\r\n");
  EXPECT_EQ(log.substr(log.size() - 7), "\r\nnew\r\n");
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

TEST_F(ShellTest, ALogThatCannotBeWrittenIsARunTimeFault) {
  // A directory cannot be opened for writing, whatever the user's rights.
  ASSERT_EQ(mkdir((work.path + "DOVETAL.ERR").c_str(), 0755), 0);
  try {
    app::ReportError("Error opening: MAKEWILD.DAT", true);
    FAIL() << "no fault";
  } catch (const platform::RunTimeFault& fault) {
    EXPECT_GT(fault.number, 0);
    EXPECT_NE(fault.where.find("DOVETAL.ERR"), std::string::npos);
  }
}

}  // namespace

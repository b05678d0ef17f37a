#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/shell.h"
#include "platform/failures.h"
#include "shell_fixture.h"
#include "support/host_fixture.h"

namespace {

using app_test::ShellTest;

TEST_F(ShellTest, WithoutHomeDirectoryOnlyTheClosingLineAndNoLog) {
  char program[] = "dovetal";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(app::RunShell(1, argv), 0);
  EXPECT_EQ(console, "Thanks for using Dovetal v1.07!\n");
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
  EXPECT_FALSE(support::PathExists(work.path + "dovetal.err"));
}

TEST_F(ShellTest, FatalReportShowsTheErrorWindowWaitsAndEndsWithZero) {
  std::string shownRow, reasonRow, titleRow;
  uint8_t textAttribute = 0, frameAttribute = 0;
  keys.whenEmpty = [&] {
    titleRow = ui::RowText(9);
    shownRow = ui::RowText(11);
    reasonRow = ui::RowText(12);
    textAttribute = ui::CellAt(40, 11).attribute;
    frameAttribute = ui::CellAt(11, 11).attribute;
    keys.keys.push_back('x');
    keys.whenEmpty = nullptr;
  };
  // A home directory without MAKEWILD.DAT: the host configuration reports it.
  std::string home = work.path + "home/";
  char program[] = "dovetal";
  std::string homeArgument = home;
  char* argv[] = {program, homeArgument.data(), nullptr};
  EXPECT_EQ(app::RunShell(2, argv), 0);

  EXPECT_NE(titleRow.find(" Error! "), std::string::npos);
  EXPECT_EQ(titleRow.substr(10, 1), "\xDA");
  EXPECT_NE(shownRow.find("Error opening: " + home + "MAKEWILD.DAT"), std::string::npos);
  EXPECT_NE(reasonRow.find("Reason: no such directory"), std::string::npos) << reasonRow;
  EXPECT_EQ(textAttribute, 0x4F);
  EXPECT_EQ(frameAttribute, 0x4E);
  EXPECT_EQ(ui::OpenWindowCount(), 0);
  EXPECT_EQ(console, "\nSee DOVETAL.ERR for error message!\n\n");
  EXPECT_NE(ErrorLog().find("\r\n\r\nError opening: " + home + "MAKEWILD.DAT\r\nReason: no such directory\r\n"),
            std::string::npos)
      << ErrorLog();
}

TEST_F(ShellTest, AHomeDirectoryLongerThanDosAllowedIsUsedWhole) {
  std::string home = work.path + std::string(90, 'h') + "/";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  support::WriteHostHome(home, {"Uploads", "Games"});
  keys.keys = {ui::kKeyEscape};
  char program[] = "dovetal";
  char* argv[] = {program, home.data(), nullptr};
  EXPECT_EQ(app::RunShell(2, argv), 0);
  EXPECT_EQ(console, "Thanks for using Dovetal v1.07!\n");
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

TEST_F(ShellTest, FatalReportWithoutMemoryForTheWindowStillEnds) {
  ui::FailWindowOpens(true);
  EXPECT_THROW(app::ReportError("Error opening: X", true), platform::ProgramEnd);
  EXPECT_EQ(console, "\nSee DOVETAL.ERR for error message!\n\n");
  EXPECT_EQ(keys.readsPastEnd, 0);  // no window, no key to wait for
}

TEST_F(ShellTest, ClosingLinesAddTheNoteAfterNonFatalErrors) {
  app::ReportError("Unable to update record 3", false);
  EXPECT_THROW(app::ExitProgram(), platform::ProgramEnd);
  EXPECT_EQ(console,
            "Thanks for using Dovetal v1.07!\n\n"
            "Non-fatal errors occurred!  See DOVETAL.ERR for error message!\n\n");
}

TEST_F(ShellTest, FaultBoxWaitsForAKeyAndGivesTheFaultNumber) {
  keys.keys = {'x'};
  unsigned segment, offset;
  app::FaultAddress("FILEAREA.DAT read", segment, offset);
  std::string address = std::to_string(segment) + ":" + std::to_string(offset);
  EXPECT_EQ(app::FaultHandler({150, "FILEAREA.DAT read"}), 150);
  EXPECT_TRUE(keys.keys.empty());
  const std::string blank(37, ' ');
  EXPECT_EQ(console, "\n" + blank + "\n"
                     "  Please write this down and report  \n"
                     "  the info to VANTROSEK BBS as soon  \n"
                     "  as you have the chance!            \n" +
                     blank + "\n"
                     "  Address = " + address + "         \n"
                     "     Code = 150              \n" +
                     blank + "\n"
                     " Press any key when finished.....    \n"
                     "Dovetal ended by fault 150 at " + address + " (FILEAREA.DAT read).\n");
  // The same place gives the same address; another place another one.
  unsigned otherSegment, otherOffset;
  app::FaultAddress("DOVETAL.ERR write", otherSegment, otherOffset);
  EXPECT_NE(std::to_string(otherSegment) + ":" + std::to_string(otherOffset), address);
  EXPECT_LE(segment, 65535u);
}

TEST_F(ShellTest, FaultNumbersOutsideTheExitCodeRangeAreKeptInIt) {
  EXPECT_EQ(app::FaultHandler({0, "x"}), 1);
  EXPECT_EQ(app::FaultHandler({300, "x"}), 255);
}

TEST_F(ShellTest, AnUnwritableLogDuringARunEndsThroughTheFaultHandler) {
  ASSERT_EQ(mkdir((work.path + "DOVETAL.ERR").c_str(), 0755), 0);
  std::string home = work.path + "home/";
  char program[] = "dovetal";
  char* argv[] = {program, home.data(), nullptr};
  int exitCode = app::RunShell(2, argv);
  EXPECT_GT(exitCode, 0);
  EXPECT_NE(console.find("     Code = " + std::to_string(exitCode)), std::string::npos);
  EXPECT_EQ(console.find("See DOVETAL.ERR"), std::string::npos);
  // The message that could not be logged is not lost with it.
  EXPECT_NE(console.find(").\nThis error could not be written to DOVETAL.ERR:\n"
                         "  Error opening: " + home + "MAKEWILD.DAT\n"
                         "  Reason: no such directory\n"),
            std::string::npos)
      << console;
}

}  // namespace

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell.h"
#include "platform/failures.h"
#include "shell_fixture.h"
#include "support/host_fixture.h"

namespace {

using app_test::ShellTest;

// The fixture has removed WCHOME, so without an argument there is no home directory from either
// source.
TEST_F(ShellTest, WithoutHomeDirectoryOnlyTheClosingLineAndNoLog) {
  char program[] = "dovetal";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(app::RunShell(1, argv), 0);
  EXPECT_EQ(console, "Thanks for using Dovetal v1.07!\n");
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
  EXPECT_FALSE(support::PathExists(work.path + "dovetal.err"));
}

// The text of a window's rows below its title, without the frame and with no
// spaces: a message too long for one row is broken over several.
std::string WindowTextWithoutSpaces(const std::vector<std::string>& rows, size_t titleRow) {
  std::string text;
  for (size_t row = titleRow + 1; row < rows.size() && rows[row].substr(10, 1) == "\xB3"; ++row)
    for (char c : rows[row].substr(11, 57))
      if (c != ' ') text += c;
  return text;
}

std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

TEST_F(ShellTest, FatalReportShowsTheErrorWindowWaitsAndEndsWithZero) {
  std::vector<std::string> rows;
  uint8_t textAttribute = 0, frameAttribute = 0;
  size_t titleRow = 0;
  keys.whenEmpty = [&] {
    for (int row = 0; row < ui::kScreenRows; ++row) rows.push_back(ui::RowText(row));
    // The window grows about its middle row with the length of the home
    // directory's name: it is found by its title.
    while (titleRow + 2 < rows.size() && rows[titleRow].find(" Error! ") == std::string::npos) ++titleRow;
    textAttribute = ui::CellAt(40, static_cast<int>(titleRow) + 2).attribute;
    frameAttribute = ui::CellAt(11, static_cast<int>(titleRow) + 2).attribute;
    keys.keys.push_back('x');
    keys.whenEmpty = nullptr;
  };
  // A home directory without MAKEWILD.DAT: the host configuration reports it.
  std::string home = work.path + "home/";
  EXPECT_EQ(app_test::RunShellOn(home), 0);

  ASSERT_NE(rows.at(titleRow).find(" Error! "), std::string::npos);
  EXPECT_EQ(rows[titleRow].substr(10, 1), "\xDA");
  EXPECT_NE(WindowTextWithoutSpaces(rows, titleRow)
                .find(WithoutSpaces("Error opening: " + home + "MAKEWILD.DAT" + "Reason: no such directory")),
            std::string::npos)
      << WindowTextWithoutSpaces(rows, titleRow);
  EXPECT_EQ(textAttribute, 0x4F);
  EXPECT_EQ(frameAttribute, 0x4E);
  EXPECT_EQ(ui::OpenWindowCount(), 0);
  // The closing lines repeat what the window said and where the log is: the
  // working directory's, not the home directory's.
  EXPECT_EQ(console, "\nSee DOVETAL.ERR for error message!\n\n"
                     "Error opening: " + home + "MAKEWILD.DAT\n"
                     "Reason: no such directory\n"
                     "Error log: " + work.path + "DOVETAL.ERR\n");
  EXPECT_NE(ErrorLog().find("\r\n\r\nError opening: " + home + "MAKEWILD.DAT\r\nReason: no such directory\r\n"),
            std::string::npos)
      << ErrorLog();
}

TEST_F(ShellTest, AHomeDirectoryLongerThanDosAllowedIsUsedWhole) {
  std::string home = work.path + std::string(90, 'h') + "/";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  support::WriteHostHome(home, {"Uploads", "Games"});
  keys.keys = {ui::kKeyEscape};
  EXPECT_EQ(app_test::RunShellOn(home), 0);
  EXPECT_EQ(console, "Thanks for using Dovetal v1.07!\n");
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

TEST_F(ShellTest, APathTooLongForTheErrorWindowIsShownWholeOnMoreRows) {
  const std::string path = "/srv/" + std::string(70, 'd') + "/nonodeinfo/NODEINFO.DAT";
  const std::string message = "Error opening: " + path;
  const std::string reason = "Reason: no such directory (" + path + ")";
  std::vector<std::string> rows;
  keys.whenEmpty = [&] {
    for (int row = 1; row <= ui::kScreenRows; ++row) rows.push_back(ui::RowText(row));
    keys.keys.push_back('x');
    keys.whenEmpty = nullptr;
  };
  EXPECT_THROW(app::ReportError(message, true, reason), platform::ProgramEnd);
  ASSERT_EQ(rows.size(), 25u);

  // The window's inner rows, top to bottom, between its frame lines.
  size_t top = 0;
  while (top < rows.size() && rows[top].find(" Error! ") == std::string::npos) ++top;
  ASSERT_LT(top, rows.size());
  std::vector<std::string> inner;
  for (size_t row = top + 1; row < rows.size() && rows[row][10] == '\xB3'; ++row) {
    std::string text = rows[row].substr(11, 57);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    inner.push_back(text);
  }
  ASSERT_GE(inner.size(), 5u);
  EXPECT_EQ(inner.front(), "");
  EXPECT_EQ(inner.back(), "");
  EXPECT_EQ(inner[inner.size() - 2], "Press any key to continue..");
  // Every character of the message and the reason is there, in order.
  const auto withoutSpaces = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  std::string shown;
  for (size_t row = 1; row + 2 < inner.size(); ++row) shown += inner[row];
  EXPECT_EQ(withoutSpaces(shown), withoutSpaces(message + reason));
  EXPECT_GT(inner.size(), 5u);  // the window grew for it
  EXPECT_EQ(rows[top + inner.size() + 1][10], '\xC0');  // the bottom frame closes it
}

TEST_F(ShellTest, FatalReportWithoutMemoryForTheWindowStillEnds) {
  ui::FailWindowOpens(true);
  EXPECT_THROW(app::ReportError("Error opening: X", true), platform::ProgramEnd);
  EXPECT_EQ(console,
            "\nSee DOVETAL.ERR for error message!\n\nError opening: X\nError log: " + work.path + "DOVETAL.ERR\n");
  EXPECT_EQ(keys.readsPastEnd, 0);  // no window, no key to wait for
}

TEST_F(ShellTest, ClosingLinesAddTheNoteAfterNonFatalErrors) {
  // A non-fatal report returns to its caller; it only leaves a mark that the closing lines pick up
  // later.
  app::ReportError("Unable to update record 3", false);
  EXPECT_THROW(app::ExitProgram(), platform::ProgramEnd);
  EXPECT_EQ(console,
            "Thanks for using Dovetal v1.07!\n\n"
            "Non-fatal errors occurred!  See DOVETAL.ERR for error message!\n\n");
}

TEST_F(ShellTest, FaultBoxWaitsForAKeyAndGivesTheFaultNumberAndItsReason) {
  keys.keys = {'x'};
  const std::string where = "cannot replace /srv/bbs/FILEAREA.DVT";
  unsigned segment, offset;
  app::FaultAddress(where, segment, offset);
  std::string address = std::to_string(segment) + ":" + std::to_string(offset);
  EXPECT_EQ(app::FaultHandler({5, where}), 5);
  EXPECT_TRUE(keys.keys.empty());
  const std::string blank(37, ' ');
  const std::string reason = "Reason: cannot replace /srv/bbs/FILEAREA.DVT: permission denied\n";
  EXPECT_EQ(console, "\n" + blank + "\n"
                     "  Please write this down and report  \n"
                     "  the info to VANTROSEK BBS as soon  \n"
                     "  as you have the chance!            \n" +
                     blank + "\n"
                     "  Address = " + address + "         \n"
                     "     Code = 5              \n" +
                     blank + "\n"
                     " Press any key when finished.....    \n" +
                     reason +
                     "Dovetal ended by fault 5 at " + address + ".\n" + reason);
  // The same place gives the same address; another place another one.
  unsigned otherSegment, otherOffset;
  app::FaultAddress("DOVETAL.ERR write", otherSegment, otherOffset);
  EXPECT_NE(std::to_string(otherSegment) + ":" + std::to_string(otherOffset), address);
  EXPECT_LE(segment, 65535u);
}

TEST_F(ShellTest, FaultNumbersOutsideTheExitCodeRangeAreKeptInIt) {
  // Fault 0 would look like success, so it becomes 1. An exit status keeps only eight bits, which
  // would turn 300 into 44, so it is held at 255.
  EXPECT_EQ(app::FaultHandler({0, "x"}), 1);
  EXPECT_EQ(app::FaultHandler({300, "x"}), 255);
}

TEST_F(ShellTest, AnUnwritableLogDuringARunEndsThroughTheFaultHandler) {
  ASSERT_EQ(mkdir((work.path + "DOVETAL.ERR").c_str(), 0755), 0);
  std::string home = work.path + "home/";
  int exitCode = app_test::RunShellOn(home);
  EXPECT_GT(exitCode, 0);
  EXPECT_NE(console.find("     Code = " + std::to_string(exitCode)), std::string::npos);
  EXPECT_EQ(console.find("See DOVETAL.ERR"), std::string::npos);
  // The message that could not be logged is not lost with it.
  EXPECT_NE(console.find("DOVETAL.ERR: permission denied\nThis error could not be written to DOVETAL.ERR:\n"
                         "  Error opening: " + home + "MAKEWILD.DAT\n"
                         "  Reason: no such directory\n"),
            std::string::npos)
      << console;
}

}  // namespace

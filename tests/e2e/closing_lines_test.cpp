// The real program in a terminal: the ways it ends, what it leaves on the
// normal terminal after full-screen mode, and the terminal's own state.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

// Whole words matter to the caller: a plain text search for "echo" would also be satisfied by
// "-echo", the mode switched off, or by "echoe".
std::set<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

// The line discipline is back in its normal modes (full-screen mode turns
// these off).
void ExpectTerminalUsable(support::TmuxTerminal& terminal) {
  std::set<std::string> settings = Words(support::TerminalSettingsAfterExit(terminal));
  // Each mode has its own EXPECT, so one run names every mode that was left off.
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost", "ixon"})
    EXPECT_TRUE(settings.count(mode)) << mode << " is off after the program ended";
}

// Also on a terminal without an alternate screen, where the main screen was
// drawn over the lines before it.
TEST(EndToEnd, WithoutHomeDirectoryTheNoticeAndTheClosingLineArePrinted) {
  for (const char* type : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(type);
    support::TempDir work;
    support::TmuxTerminal terminal;
    support::TmuxOptions options;
    options.environment = {{"TERM", type}};
    ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY}, work.path, options));
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(support::CapturePane(terminal),
              "dovetal: no home directory was given, so there is nothing to do. Name the host's\n"
              "home directory (where MAKEWILD.DAT and FILEAREA.DAT live) as the argument,\n"
              "dovetal /srv/bbs, or in the environment variable WCHOME.\n"
              "Thanks for using Dovetal v1.07!");
    EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
    ExpectTerminalUsable(terminal);
  }
}

// A home directory without the host's configuration: the first file the
// program reads cannot be opened, which is a fatal report.
TEST(EndToEnd, FatalReportShowsTheErrorWindowThenTheNoteOnTheNormalTerminal) {
  support::TempDir work, home;
  support::TmuxTerminal terminal;
  ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path));
  ASSERT_TRUE(support::WaitForText(terminal, "Press any key to continue.."));
  std::string screen = support::CapturePane(terminal);
  EXPECT_NE(screen.find("\u250C\u2500"), std::string::npos) << screen;  // the frame in its glyphs
  EXPECT_NE(screen.find(" Error! "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Error opening: " + home.path), std::string::npos) << screen;
  std::string colours = support::CapturePaneWithAttributes(terminal);
  EXPECT_NE(colours.find("41m"), std::string::npos) << "no red background";

  support::SendKeys(terminal, {"x"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);
  // After the fixed note: the message, its reason and the log's full path,
  // in the working directory the program was started from.
  EXPECT_EQ(support::CapturePane(terminal), "\nSee DOVETAL.ERR for error message!\n\n"
                                            "Error opening: " + home.path + "MAKEWILD.DAT\n"
                                            "Reason: file not found\n"
                                            "Error log: " + work.path + "DOVETAL.ERR");
  EXPECT_NE(support::ReadFileText(work.path + "DOVETAL.ERR").find("\r\n\r\nError opening: " + home.path), std::string::npos);
  ExpectTerminalUsable(terminal);
}

TEST(EndToEnd, AnUnwritableErrorLogEndsThroughTheFaultBoxWithTheFaultNumber) {
  support::TempDir work, home;
  ASSERT_EQ(mkdir((work.path + "DOVETAL.ERR").c_str(), 0755), 0);
  support::TmuxTerminal terminal;
  ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path));
  ASSERT_TRUE(support::WaitForText(terminal, "Press any key when finished....."));
  std::string box = support::CapturePane(terminal);
  EXPECT_NE(box.find("  Please write this down and report"), std::string::npos) << box;
  EXPECT_NE(box.find("  Address = "), std::string::npos) << box;
  support::SendKeys(terminal, {"Enter"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_GT(exitCode, 0);
  EXPECT_LT(exitCode, 256);
  std::string screen = support::CapturePane(terminal);
  EXPECT_NE(screen.find("     Code = " + std::to_string(exitCode)), std::string::npos) << screen;
  EXPECT_NE(screen.find("Dovetal ended by fault " + std::to_string(exitCode) + " at "), std::string::npos) << screen;
  // The box and the line after it say why, naming the file.
  const std::string reason = "Reason: creating " + work.path + "DOVETAL.ERR: ";
  EXPECT_NE(screen.find(" Press any key when finished.....\n" + reason), std::string::npos) << screen;
  EXPECT_NE(screen.find(".\n" + reason), std::string::npos) << screen;
  ExpectTerminalUsable(terminal);
}

// Both dimensions start below the minimum, 60 by 20 against 80 by 25, and the program has to wait
// for the resize instead of ending.
TEST(EndToEnd, TooSmallTerminalShowsANoticeUntilEnlarged) {
  support::TempDir work, home;
  support::TmuxTerminal terminal;
  support::TmuxOptions small;
  small.columns = 60;
  small.rows = 20;
  ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path, small));
  ASSERT_TRUE(support::WaitForText(terminal, "at least 80 columns and 25 rows"));
  EXPECT_NE(support::CapturePane(terminal).find("This one has 60 columns and 20 rows."), std::string::npos);
  support::SendKeys(terminal, {"x"});  // ignored while nothing can be seen
  support::ResizeTmux(terminal, 80, 25);
  // With an empty home the next thing to appear is the error window. Had the earlier "x" been
  // kept, it would have answered this prompt at once.
  ASSERT_TRUE(support::WaitForText(terminal, "Press any key to continue.."));
  EXPECT_EQ(support::CapturePane(terminal).find("at least 80 columns"), std::string::npos);
  support::SendKeys(terminal, {"x"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);
}

TEST(EndToEnd, ASignalGivesTheTerminalBack) {
  support::TempDir work, home;
  support::TmuxTerminal terminal;
  ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path));
  // Waits for the window so that full-screen mode is surely on when the signal arrives; otherwise
  // there would be nothing to restore.
  ASSERT_TRUE(support::WaitForText(terminal, "Press any key to continue.."));
  int pid = support::ProgramPid(terminal);
  // kill treats zero and negative numbers as process groups, so a failed lookup must stop the test
  // before the signal is sent.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  // The shell's convention for an end by signal: SIGTERM is 15, so the code is 143.
  EXPECT_EQ(exitCode, 128 + SIGTERM);
  EXPECT_EQ(support::CapturePane(terminal).find(" Error! "), std::string::npos);  // full-screen mode left
  ExpectTerminalUsable(terminal);
}

}  // namespace

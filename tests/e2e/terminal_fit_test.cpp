// The real program in terminals of other sizes than 80 x 25: a larger one
// shows the screen in its middle; in one too small, ESC or Ctrl-C ends the
// editor without writing anything while nothing would be lost, and does
// nothing while areas are tagged or changed. Ctrl-C is ESC in the editor.
#include <gtest/gtest.h>

#include "support/host_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

struct TerminalFitTest : ::testing::Test {
  support::TempDir home, work;
  support::TmuxTerminal terminal;
  support::TmuxOptions options;
  void SetUp() override {
    support::WriteHostHome(home.path, {"Uploads", "Games", "Old files"});
    options.environment = {{"DOVETAL_LOG", work.path}};
  }
  bool Start() { return support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path, options); }
};

TEST_F(TerminalFitTest, ALargerTerminalShowsTheScreenInItsMiddleAndCtrlCQuits) {
  options.columns = 100;
  options.rows = 31;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(support::WaitForText(terminal, "3. Old files"));
  // 10 columns and 3 rows of margin before the title bar and the key bar.
  EXPECT_EQ(support::PaneRow(terminal, 4).substr(0, 26), std::string(10, ' ') + " Dovetal v1.07, ");
  EXPECT_EQ(support::PaneRow(terminal, 3), "");
  EXPECT_EQ(support::PaneRow(terminal, 28).substr(0, 23), std::string(10, ' ') + "  Alt-C-Clear");
  support::SendKeys(terminal, {"C-c"});  // nothing to lose: no question
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(support::CapturePane(terminal), "Thanks for using Dovetal v1.07!");
}

TEST_F(TerminalFitTest, TooSmallEditorEndsOnEscOrCtrlCWhenNothingWouldBeLost) {
  for (const char* key : {"Escape", "C-c"}) {
    SCOPED_TRACE(key);
    support::TmuxTerminal small;
    auto before = support::FilesIn(home.path);
    ASSERT_TRUE(support::StartInTmux(small, {DOVETAL_BINARY, home.path}, work.path, options));
    ASSERT_TRUE(support::WaitForText(small, "3. Old files"));
    support::ResizeTmux(small, 60, 20);
    ASSERT_TRUE(support::WaitForText(small, "ESC or Ctrl-C ends Dovetal; nothing has been written."));
    support::SendKeys(small, {key});
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(small, exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(support::CapturePane(small), "Thanks for using Dovetal v1.07!");
    // Every host file as it was (the empty file database made at start-up
    // when there is none is not looked at), no backup and no log.
    auto after = support::FilesIn(home.path);
    for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name;
    EXPECT_FALSE(after.count("FILEAREA.DVT"));
    EXPECT_TRUE(support::FilesIn(work.path).empty());
  }
}

// With an area tagged, or one marked, ESC and Ctrl-C do nothing while the
// terminal is too small; once it fits, ESC asks the exit request's question.
TEST_F(TerminalFitTest, TooSmallEditorKeepsChangesUntilTheExitRequestCanBeAsked) {
  for (const char* change : {"Space", "M-d"}) {
    SCOPED_TRACE(change);
    support::TmuxTerminal small;
    ASSERT_TRUE(support::StartInTmux(small, {DOVETAL_BINARY, home.path}, work.path, options));
    ASSERT_TRUE(support::WaitForText(small, "3. Old files"));
    support::SendKeys(small, {change});
    ASSERT_TRUE(support::WaitForText(small, std::string(change) == "Space" ? "( 1)  1." : "(*D)  1."));
    support::ResizeTmux(small, 60, 20);
    ASSERT_TRUE(support::WaitForText(small, "Changes were made, so ESC and Ctrl-C do nothing here;"))
        << support::CapturePane(small);
    EXPECT_TRUE(support::WaitForText(small, "once it fits, ESC asks before the changes are lost."));
    support::SendKeys(small, {"Escape", "C-c", "y"});
    support::ResizeTmux(small, 80, 25);
    ASSERT_TRUE(support::WaitForText(small, "3. Old files")) << support::CapturePane(small);
    EXPECT_NE(support::ProgramPid(small), 0);  // still running
    EXPECT_EQ(support::CapturePane(small).find("Exit Request"), std::string::npos);
    support::SendKeys(small, {"Escape"});
    ASSERT_TRUE(support::WaitForText(small, "Abort program (Y/N) [N]"));
    support::SendKeys(small, {"y"});
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(small, exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(support::CapturePane(small), "Thanks for using Dovetal v1.07!");
    EXPECT_TRUE(support::FilesIn(work.path).empty());
  }
}

}  // namespace

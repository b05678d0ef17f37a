// The real program in terminals of other sizes than 80 x 25: a larger one
// shows the screen in its middle; in one too small, ESC or Ctrl-C ends the
// editor without writing anything. Ctrl-C is ESC in the editor.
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

TEST_F(TerminalFitTest, TooSmallEditorEndsOnEscOrCtrlCWithNothingWritten) {
  for (const char* key : {"Escape", "C-c"}) {
    SCOPED_TRACE(key);
    support::TmuxTerminal small;
    auto before = support::FilesIn(home.path);
    ASSERT_TRUE(support::StartInTmux(small, {DOVETAL_BINARY, home.path}, work.path, options));
    ASSERT_TRUE(support::WaitForText(small, "3. Old files"));
    support::SendKeys(small, {"M-d"});  // a change that would be lost
    ASSERT_TRUE(support::WaitForText(small, "(*D)"));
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

}  // namespace

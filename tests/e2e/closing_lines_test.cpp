#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

// No argument and no WCHOME: the closing line alone on the normal terminal.
TEST(EndToEnd, WithoutHomeDirectoryOnlyTheClosingLineIsPrinted) {
  support::TempDir work;
  support::TmuxTerminal terminal;
  ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY}, work.path));
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(support::WaitForText(terminal, "Thanks for using Dovetal v1.07!", 2000));
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

}  // namespace

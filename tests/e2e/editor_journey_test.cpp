// An operator's journey through the editor in a real terminal: tag, insert,
// delete, clear, then quit with the exit request answered Y. Quitting writes
// nothing: every host file is as it was.
#include <gtest/gtest.h>


#include "support/host_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

using support::FilesIn;

TEST(EndToEnd, EditorJourneyQuitChangesNoHostFile) {
  support::TempDir home;
  support::TempDir work;
  support::WriteHostHome(home.path, {"Uploads", "Games", "Old files", "Utilities", "Graphics", "Music"}, 42);
  support::WriteFileBytes(home.path + "CONFDESC.DAT", support::FillerBytes(600 * 2, 7));
  support::WriteFileBytes(home.path + "SECLEVEL.DAT", support::FillerBytes(592 * 3, 8));
  auto before = FilesIn(home.path);

  support::TmuxTerminal terminal;
  ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path));
  ASSERT_TRUE(support::WaitForText(terminal, "(  )  6. Music"));
  EXPECT_NE(support::PaneRow(terminal, 25).find("Alt-C-Clear  Alt-D-Delete  Alt-I-Insert  SPACE-Tag"),
            std::string::npos);

  // Tag Uploads and Games, insert them before Utilities.
  support::SendKeys(terminal, {"Space", "Space"});
  ASSERT_TRUE(support::WaitForText(terminal, "( 2)  2. Games"));
  support::SendKeys(terminal, {"Right", "M-i"});
  ASSERT_TRUE(support::WaitForText(terminal, "(  )  1. Old files"));
  std::string screen = support::CapturePane(terminal);
  EXPECT_NE(screen.find("(  )  2. Uploads"), std::string::npos) << screen;
  EXPECT_NE(screen.find("(  )  3. Games"), std::string::npos) << screen;

  // The highlight stayed on item 4, Utilities: delete it, clear Graphics.
  support::SendKeys(terminal, {"M-d"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*D)  4. Utilities"));
  support::SendKeys(terminal, {"M-c"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*C)  5."));
  EXPECT_EQ(support::CapturePane(terminal).find("Graphics"), std::string::npos);

  support::SendKeys(terminal, {"Escape"});
  ASSERT_TRUE(support::WaitForText(terminal, "Abort program (Y/N) [N]"));
  EXPECT_TRUE(support::WaitForText(terminal, "All changes will be lost!", 1000));
  support::SendKeys(terminal, {"y"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(support::WaitForText(terminal, "Thanks for using Dovetal v1.07!", 2000));

  auto after = FilesIn(home.path);
  for (const auto& [name, bytes] : before) {
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after[name], bytes) << name << " changed";
  }
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

}  // namespace

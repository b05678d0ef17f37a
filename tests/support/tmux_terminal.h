#pragma once
// Runs a real program in a detached tmux session for end-to-end tests: type
// keys, wait for text, read the screen, and learn how the program ended.
//
// Each terminal has its own tmux server (a unique -L socket name), so tests
// can run in parallel. Nothing here waits without a limit: every wait takes a
// timeout and returns false when it passes. The session is killed when the
// TmuxTerminal goes away.
//
//   support::TmuxTerminal terminal;
//   ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path));
//   ASSERT_TRUE(support::WaitForText(terminal, "Area 1"));
//   support::SendKeys(terminal, {"M-i", "Down", "F10"});
//   int exitCode;
//   ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
//   std::string screen = support::CapturePane(terminal);  // closing lines included
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace support {

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  // Set for the program; WCHOME and TMUX are always removed first, so a test
  // that wants WCHOME sets it here.
  std::vector<std::pair<std::string, std::string>> environment;
};

struct TmuxTerminal {
  TmuxTerminal();
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;
  std::string socket;   // tmux -L name
  std::string socketPath;
  TempDir scratch;      // the start script, exit code and terminal settings after exit
  bool started = false;
};

// Starts `argv` in `workDir` (the program's current directory). False when
// tmux could not start the session.
bool StartInTmux(TmuxTerminal& terminal, const std::vector<std::string>& argv, const std::string& workDir,
                 const TmuxOptions& options = {});

// Keys in tmux's names: "Enter", "Escape", "F10", "Up", "PageDown", "Home",
// "M-i" (Alt+i), "Space", or plain characters ("y").
void SendKeys(TmuxTerminal& terminal, const std::vector<std::string>& keys);
void SendText(TmuxTerminal& terminal, const std::string& literalText);  // typed as is
void ResizeTmux(TmuxTerminal& terminal, int columns, int rows);

// The visible screen, rows separated by '\n' (UTF-8; blanks at the end of
// each row and empty rows at the bottom cut).
std::string CapturePane(TmuxTerminal& terminal);
// The same with colour and attribute escape sequences kept (tmux -e).
std::string CapturePaneWithAttributes(TmuxTerminal& terminal);
// One screen row (1-based) of the last capture, or of a new one.
std::string PaneRow(TmuxTerminal& terminal, int row);

// Polls the screen until it contains `text`; false after `timeoutMs`.
bool WaitForText(TmuxTerminal& terminal, const std::string& text, int timeoutMs = 10000);
// Polls until the program has ended; false after `timeoutMs`.
bool WaitForExit(TmuxTerminal& terminal, int& exitCode, int timeoutMs = 10000);
// After the program ended: the output of `stty -a` on its terminal, taken
// right after it exited (to check the terminal was left in its normal modes).
std::string TerminalSettingsAfterExit(TmuxTerminal& terminal);

// The process id of the program while it runs (0 when it has ended), to send
// it a signal.
int ProgramPid(TmuxTerminal& terminal);

void KillTmux(TmuxTerminal& terminal);

}  // namespace support

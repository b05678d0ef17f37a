#pragma once
// The terminal backend: shows the screen model on the process's terminal
// (ncursesw) and reads its keys. It is the terminal's one owner: whatever way
// the program ends (orderly, fatal report, run-time fault, a signal such as
// SIGTERM, SIGHUP or SIGSEGV; see ui/ending_signals.h) the terminal is given
// back in the modes it had, and only then are closing lines printed on it. A
// terminal larger than 80 x 25 shows the screen in its middle.
namespace ui {

enum class TerminalStart {
  kStarted,
  kNotATerminal,       // standard input or output is not a terminal
  kUnknownType,        // the terminal library does not know the terminal type TERM names
  kCannotPlaceCursor,  // the terminal type TERM names cannot place the cursor ("dumb")
};

// Starts full-screen mode and installs the terminal as the key source;
// nothing is changed when it cannot start.
TerminalStart StartTerminal();

// What ESC (or Ctrl-C) does while the terminal is too small to show the
// screen: nothing, the keys wait, unless a quit is set here. With a quit set,
// ESC ends the program through it while `somethingToLose` says no, and the
// notice says that ESC or Ctrl-C ends the program without writing anything;
// while it says yes (areas tagged, moved or marked), ESC is ignored until the
// screen fits again, where ESC asks before it quits, and the notice says so.
// The program sets a quit only while nothing has been written. nullptr: none.
void SetTooSmallQuit(void (*quit)(), bool (*somethingToLose)());

// Leaves full-screen mode and uninstalls the key source; does nothing when
// the terminal is not in full-screen mode. Safe to call more than once. A
// terminal without an alternate screen that was drawn on is cleared, so the
// closing lines do not stand under the last screen.
void EndTerminal();

}  // namespace ui

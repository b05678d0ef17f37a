#pragma once
// Whether the terminal type TERM names can show the screen: the terminal
// library must have a description of it, and the terminal must be able to
// place the cursor (a "dumb" one can only write line after line). Asked on
// its own before full-screen mode starts, since a start that fails on an
// unknown type leaves the library's allocation behind.
namespace ui {

enum class TerminalTypeFit { kFits, kUnknown, kCannotPlaceCursor };

TerminalTypeFit CheckTerminalType();

// After full-screen mode has ended: a terminal without an alternate screen
// (vt100, the console) still shows what was drawn, so it is cleared, as the
// closing lines are to stand on a clear screen. Others show again what they
// showed before the program started.
void ClearScreenLeftDrawn();

}  // namespace ui

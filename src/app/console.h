#pragma once
// The normal (line-by-line) terminal the program writes its closing lines to.
//
// Full-screen mode and console lines never mix: the first console write ends
// full-screen mode (the terminal comes back as it was before the program
// started, its earlier contents included) and the line is printed after it, so
// it stays readable once the program has ended.
#include <string>
#include <string_view>

namespace app {

void ConsoleLine(std::string_view text);
// Yellow on black for the fault box; false returns to the terminal's normal
// colours. Colours are sent only to a terminal.
void ConsoleYellowOnBlack(bool on);
// Waits for one key on the normal terminal (nothing to wait for when
// standard input is not a terminal).
void ConsoleWaitKey();

// Test hook: while set, console lines are appended to `capture` (each with
// '\n'), colours are left out and ConsoleWaitKey reads ui::ReadKey. nullptr
// returns to the terminal.
void CaptureConsole(std::string* capture);

}  // namespace app

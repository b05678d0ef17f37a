#pragma once
// The program from start-up to its end; returns the process exit code.
namespace app {

// Returned when standard input or output is not a terminal, or its type is
// unknown to the terminal library or cannot place the cursor: the program
// needs one (unless there is no home directory) and starts nothing.
constexpr int kNoTerminalExitCode = 1;

int RunProgram(int argc, char** argv);

}  // namespace app

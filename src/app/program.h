#pragma once
// The program from start-up to its end; returns the process exit code.
namespace app {

// Returned when standard input or output is not a terminal: the program needs
// one and starts nothing.
constexpr int kNoTerminalExitCode = 1;

int RunProgram(int argc, char** argv);

}  // namespace app

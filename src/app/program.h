#pragma once
// The program from start-up to its end; returns the process exit code.
namespace app {
int RunProgram(int argc, char** argv);
}

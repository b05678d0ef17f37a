#pragma once
// The program shell's own state for one run.
#include <cstdint>

namespace app {

extern uint8_t savedAttribute;  // the text attribute in force at start-up
extern bool errorsOccurred;     // some error was reported in this run
extern bool firstErrorOfRun;    // the next report writes the DOVETAL.ERR header first

// The state at the start of a run (also for tests that play several runs).
void ResetShellState();

}  // namespace app

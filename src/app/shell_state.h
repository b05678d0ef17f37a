#pragma once
// The program shell's own state for one run.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

extern uint8_t savedAttribute;  // the text attribute in force at start-up
extern bool errorsOccurred;     // some error was reported in this run
extern bool firstErrorOfRun;    // the next report writes the DOVETAL.ERR header first
extern bool changesProcessed;   // ProcessChanges ran to its end
extern bool nothingToProcess;   // the editor ended for processing with nothing changed
// Lines printed after everything else once the run has ended (a run that
// stopped says there what became of the host).
extern std::vector<std::string> closingNotes;
// The lines of the report being written to DOVETAL.ERR; left set when
// writing it failed, so the fault's closing lines can show it.
extern std::vector<std::string> unloggedReport;

// The state at the start of a run (also for tests that play several runs).
void ResetShellState();

}  // namespace app

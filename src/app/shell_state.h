#pragma once
// The program shell's own state for one run, in one record, so that one
// reset puts it all back.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/palette.h"

namespace app {

struct ShellState {
  uint8_t savedAttribute = ui::kConsoleText;  // the text attribute in force at start-up
  bool errorsOccurred = false;                // some error was reported in this run
  bool firstErrorOfRun = true;                // the next report writes the DOVETAL.ERR header first
  bool changesProcessed = false;              // ProcessChanges ran to its end
  bool nothingToProcess = false;              // the editor ended for processing with nothing changed
  // Lines printed after everything else once the run has ended (a run that
  // stopped says there what became of the host).
  std::vector<std::string> closingNotes;
  // The lines of the report being written to DOVETAL.ERR; left set when
  // writing it failed, so the fault's closing lines can show it.
  std::vector<std::string> unloggedReport;
};
extern ShellState shellState;

// The state at the start of a run, the program's values (program_values.h)
// included (also for tests that play several runs).
void ResetShellState();

}  // namespace app

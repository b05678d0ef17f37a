#pragma once
// The program shell: the ways the program reports and ends, and the
// processing run. Every end leaves through an exception that RunProgram
// catches: platform::ProgramEnd for the orderly ends (exit code 0, or
// kHostInUseExitCode for a start refused the host, host_lock.h) and
// platform::RunTimeFault for a run-time fault (FaultHandler gives its code).
#include <string_view>

#include "platform/failures.h"

namespace app {

// Logs to DOVETAL.ERR; a fatal report also shows the " Error! " window (the
// reason, when there is one, on the row after the message; a message or
// reason too long for its row goes on as many rows as it needs, the window
// growing with them), waits for a key, prints "See DOVETAL.ERR for error
// message!" and after it the message, the reason and the log's full path,
// ends the engine and ends the program (exit code 0). Installed as platform::ReportError's handler. When
// DOVETAL.ERR cannot be written, the run-time fault that follows shows the
// message that was lost.
void ReportError(std::string_view message, bool fatal, std::string_view reason = {});

// The orderly end: closes the file database, ends the engine, prints the
// closing lines ("Thanks for using Dovetal v1.07!" and the note about
// non-fatal errors when there were any) and ends with exit code 0.
[[noreturn]] void ExitProgram();

// Shows the fault box on the normal terminal with the reason in words after
// its own lines, waits for a key, ends the engine and prints the termination
// line and the reason again; returns the exit code (the fault number, kept
// in 1..255).
int FaultHandler(const platform::RunTimeFault& fault);

// The location in the fault box: the two 16-bit halves of the 32-bit FNV-1a
// hash of the fault's location text (`where`), so the same place always
// gives the same address.
void FaultAddress(std::string_view where, unsigned& segment, unsigned& offset);

// Carries the editor's changes through the file database and every host
// file, in the one fixed order, then shows "Process is complete!".
void ProcessChanges();

// The run from start-up to the end on the key source already installed;
// returns the exit code. When a signal came in while the changes were
// processed, it ends the process by that signal instead (after the run has
// ended its own way). RunProgram starts the terminal and calls this.
int RunShell(int argc, char** argv);

}  // namespace app

#pragma once
// The signals that end the program. Each gives the terminal back first and
// then ends the process as the signal would have (exit status 128 + n).
//
// While the host files are being processed, the four that come from outside
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are held instead: the first one is
// noted, the run goes on to its end, and then the program ends by it. A held
// SIGHUP means the terminal has hung up: from then on nothing more is drawn
// on it. The signals of a program fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) are never held.
#include <string>

namespace ui {

// Installs the handlers once; later calls do nothing.
void InstallEndingSignalHandlers();

// From now on the four outside signals are held (the handlers are installed
// if they were not).
void HoldEndingSignals();
// They end the program at once again, unless one was held meanwhile: then
// they stay held until EndByHeldSignal.
void StopHoldingEndingSignals();

// The signal held, 0 when none.
int HeldSignal();
// "SIGTERM", "SIGINT", "SIGHUP" or "SIGQUIT"; "signal n" for any other.
std::string EndingSignalName(int signalNumber);
// A SIGHUP was held: the terminal is gone.
bool TerminalHungUp();

// `notice` runs once, in the program's normal flow (from ShowScreen, never
// from the handler), after the first signal has been held.
using HeldSignalNotice = void (*)(int signalNumber);
void SetHeldSignalNotice(HeldSignalNotice notice);
void NoticeHeldSignal();  // called by ShowScreen

// Gives the terminal back and ends the process by the held signal (call it
// only when HeldSignal() is not 0).
[[noreturn]] void EndByHeldSignal();

}  // namespace ui

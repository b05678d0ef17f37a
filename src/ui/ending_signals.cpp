/*
 * Routes ending signals through one handler that either ends the process at once or, while holding
 * is on, only records the signal. Normal code polls those records, shows a notice once, and
 * finally ends the process by the recorded signal. The flags the handler touches are therefore
 * volatile sig_atomic_t, while the others belong to normal flow.
 */
#include "ui/ending_signals.h"

#include <signal.h>
#include <unistd.h>

#include "ui/terminal.h"

namespace ui {

namespace {

constexpr int kOutsideSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile sig_atomic_t holding = 0;
volatile sig_atomic_t heldSignal = 0;
volatile sig_atomic_t hungUp = 0;
bool handlersInstalled = false;
bool noticed = false;
HeldSignalNotice heldSignalNotice = nullptr;

bool IsOutsideSignal(int signalNumber) {
  for (int outside : kOutsideSignals)
    if (outside == signalNumber) return true;
  return false;
}

[[noreturn]] void EndBySignal(int signalNumber) {
  EndTerminal();
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signalNumber, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  // A signal is blocked while its own handler runs. Without this, raise would only leave it
  // pending and the process would end by _exit instead of by the signal.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);  // only if the signal did not end the process
}

void OnEndingSignal(int signalNumber) {
  if (holding && IsOutsideSignal(signalNumber)) {
    // The first signal decides how the process ends: SIGINT followed by SIGHUP still ends by
    // SIGINT, though the hang-up is recorded too.
    if (heldSignal == 0) heldSignal = signalNumber;
    if (signalNumber == SIGHUP) hungUp = 1;
    return;
  }
  EndBySignal(signalNumber);
}

}  // namespace

void InstallEndingSignalHandlers() {
  if (handlersInstalled) return;
  struct sigaction action = {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESTART;  // a held signal must not break the file operation it interrupts
  sigemptyset(&action.sa_mask);
  // Blocks all four outside signals while the handler runs, so one cannot interrupt the recording
  // of another.
  for (int signalNumber : kOutsideSignals) sigaddset(&action.sa_mask, signalNumber);
  for (int signalNumber : kOutsideSignals) sigaction(signalNumber, &action, nullptr);
  for (int signalNumber : kFaultSignals) sigaction(signalNumber, &action, nullptr);
  handlersInstalled = true;
}

void HoldEndingSignals() {
  InstallEndingSignalHandlers();
  holding = 1;
}

void StopHoldingEndingSignals() {
  if (heldSignal == 0) holding = 0;
}

int HeldSignal() { return heldSignal; }

std::string EndingSignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "signal " + std::to_string(signalNumber);
  }
}

bool TerminalHungUp() { return hungUp != 0; }

void SetHeldSignalNotice(HeldSignalNotice notice) { heldSignalNotice = notice; }

void NoticeHeldSignal() {
  if (noticed || heldSignal == 0) return;
  // Set before the call so that a notice which itself calls ShowScreen does not come back here
  // without end. It is set even when no notice is installed, so one installed later does not run.
  noticed = true;
  if (heldSignalNotice) heldSignalNotice(heldSignal);
}

void EndByHeldSignal() { EndBySignal(heldSignal); }

}  // namespace ui

#include "app/status_line.h"

#include <utility>

#include "ui/ending_signals.h"
#include "ui/key_source.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace app {

namespace {

// Kept outside the object because the notice is a plain function without access to it; hence only
// one SignalsHeld should live at a time.
std::string standby;  // the status line of the work that holds the signals

void ShowHeldSignal(int signalNumber) {
  WriteStatusLine(standby + "  " + ui::EndingSignalName(signalNumber) + " received: ending once they are done.",
                  ui::kBarStandby);
}

}  // namespace

void WriteStatusLine(std::string_view text, uint8_t attribute) {
  ui::SetAttribute(attribute);
  ui::WriteAbsolute(1, 25, ui::PadRight(text, ui::kScreenColumns), attribute);
}

void RewriteStandbyLine() {
  if (const int signalNumber = ui::HeldSignal())
    ShowHeldSignal(signalNumber);
  else
    WriteStatusLine(standby, ui::kBarStandby);
}

SignalsHeld::SignalsHeld(std::string standbyText) {
  standby = std::move(standbyText);
  ui::SetHeldSignalNotice(ShowHeldSignal);
  ui::HoldEndingSignals();
  WriteStatusLine(standby, ui::kBarStandby);
  ui::ShowScreen();
}

SignalsHeld::~SignalsHeld() { ui::StopHoldingEndingSignals(); }

}  // namespace app

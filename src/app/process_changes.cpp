#include <string>

#include "app/shell.h"
#include "app/shell_state.h"
#include "filedb/update_pass.h"
#include "host/action_log.h"
#include "host/check_host_files.h"
#include "host/program_values.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "host/status_window.h"
#include "host/update_area_counts.h"
#include "ui/ending_signals.h"
#include "ui/key_source.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace app {

namespace {

constexpr uint8_t kStandbyAttribute = 0xB4;     // blinking red on cyan
constexpr uint8_t kStatusLineAttribute = 0x34;  // red on cyan

// The status line is row 25 of the screen, whatever window the editor left.
void WriteStatusLine(std::string_view text, uint8_t attribute) {
  ui::SetAttribute(attribute);
  ui::WriteAbsolute(1, 25, ui::PadRight(text, ui::kScreenColumns), attribute);
}

// The status line once an outside signal has come in during the run.
void ShowHeldSignal(int signalNumber) {
  WriteStatusLine(" Standby....Processing Changes!  " + ui::EndingSignalName(signalNumber) +
                      " received: ending once they are done.",
                  kStandbyAttribute);
}

// A run is never left half done: outside signals are held while it lasts,
// and one that came in ends the program once the run is over (RunShell).
struct SignalsHeldDuringRun {
  SignalsHeldDuringRun() {
    ui::SetHeldSignalNotice(ShowHeldSignal);
    ui::HoldEndingSignals();
  }
  ~SignalsHeldDuringRun() { ui::StopHoldingEndingSignals(); }
};

void ShowCompletionDialog() {
  if (!host::OpenStatusWindow(22, 9, 58, 15, " Status ")) return;
  ui::ClearWindow();
  ui::WriteCentered(2, "Process is complete!", host::kStatusAttribute);
  ui::WriteCentered(4, "Press any key...", host::kStatusAttribute);
  ui::ReadKey();
  host::CloseStatusWindow();
}

}  // namespace

void ProcessChanges() {
  SignalsHeldDuringRun signalsHeld;
  WriteStatusLine(" Standby....Processing Changes!", kStandbyAttribute);
  ui::ShowScreen();
  host::startTime = ui::NowText();
  // Every file the steps write is checked before the first of them writes.
  host::CheckHostFilesBeforeWriting();
  // The file database first, then the host files, then the log: each step
  // works from the area table as the editor left it.
  filedb::UpdateFileDatabase();
  host::RewriteFileAreas();
  host::RewriteConferenceAccess();
  host::UpdateAreaCounts();
  host::RewriteSecurityLevels();
  host::finishTime = ui::NowText();
  host::WriteActionLog();
  // The run is complete: the dialog waits for a key, and a held signal ends
  // the program without it.
  ui::StopHoldingEndingSignals();
  if (!ui::HeldSignal()) ShowCompletionDialog();
  WriteStatusLine("", kStatusLineAttribute);
  changesProcessed = true;
}

}  // namespace app

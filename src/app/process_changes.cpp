#include <string>
#include <vector>

#include "app/shell.h"
#include "app/shell_state.h"
#include "app/status_line.h"
#include "filedb/file_database.h"
#include "filedb/update_pass.h"
#include "filedb/way_out.h"
#include "host/action_log.h"
#include "host/check_host_files.h"
#include "host/program_values.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "host/status_window.h"
#include "host/update_area_counts.h"
#include "platform/error_report.h"
#include "ui/ending_signals.h"
#include "ui/key_source.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "runs/run_copies.h"
#include "runs/run_files.h"

namespace app {

namespace {

std::vector<std::string> RunFilePaths() {
  std::vector<std::string> paths;
  for (const runs::RunFile& file : runs::FilesOfARun()) paths.push_back(file.path);
  return paths;
}

// While a lock is retried the status line offers the way out; the standby
// line comes back when the retry ends.
void OfferWayOut(bool shown) {
  if (!shown) return RewriteStandbyLine();
  WriteStatusLine(" Waiting for another station's lock: ESC gives the run up, the host put back", ui::kBarStandby);
}

// The way out is open from the first lock of the run to its end, however it
// ends.
struct WayOutArmed {
  WayOutArmed() { filedb::ArmWayOut(OfferWayOut); }
  ~WayOutArmed() { filedb::DisarmWayOut(); }
  WayOutArmed(const WayOutArmed&) = delete;
  WayOutArmed& operator=(const WayOutArmed&) = delete;
};

// The file database pass did not finish: no host file has been written, and
// ALLFILES goes back to what its copy holds, so the host stays wholly in the
// old numbering. Said in the error window, DOVETAL.ERR and the closing lines:
// a fatal report, so it does not return.
void StopBeforeTheHostFiles(const std::string& whyNot) {
  filedb::CloseFileDatabase();
  const runs::StoppedRun stopped = runs::PutBackStoppedRun();
  shellState.closingNotes.push_back("Processing stopped before any host file was written: " + whyNot + ".");
  if (!stopped.databaseLeftText.empty()) {
    shellState.closingNotes.push_back(stopped.databaseLeftText);
    platform::ReportError("The run was stopped: ALLFILES is left as it is", true, "Reason: " + whyNot);
  }
  shellState.closingNotes.push_back(
      "Every file is as it was before the run" +
      (stopped.putBack.empty() ? std::string(".") : " (put back: " + stopped.putBack + ")."));
  platform::ReportError("The run was stopped: every file is as before it", true, "Reason: " + whyNot);
}

void ShowCompletionDialog() {
  if (!host::OpenStatusWindow(22, 9, 58, 15, " Status ")) return;
  ui::ClearWindow();
  ui::WriteCentered(2, "Process is complete!", ui::kNormalText);
  ui::WriteCentered(4, "Press any key...", ui::kNormalText);
  ui::ReadKey();
  host::CloseStatusWindow();
}

}  // namespace

void ProcessChanges() {
  SignalsHeld signalsHeld(" Standby....Processing Changes!");
  WayOutArmed wayOut;
  host::programValues.startTime = ui::NowText();
  // Every file the steps write is checked before the first of them writes.
  host::CheckHostFilesBeforeWriting(RunFilePaths());
  // A host without ALLFILES gets it now, empty, as the operator agreed in
  // the editor; its copies are then those of the empty database.
  if (filedb::fileDbMissing) filedb::OpenFileDatabase();
  // Then every file they may change is copied, so the run can be undone
  // whatever stops it (run_copies.h).
  runs::SaveRunCopies();
  // The file database first, then the host files, then the log: each step
  // works from the area table as the editor left it. The host files are
  // written only once every file record the pass had to change is changed.
  const filedb::PassOutcome pass = filedb::UpdateFileDatabase();
  if (!pass.finished) StopBeforeTheHostFiles(pass.whyNot);
  runs::NoteFileDatabaseLeft();
  host::RewriteFileAreas();
  host::RewriteConferenceAccess();
  host::UpdateAreaCounts();
  host::RewriteSecurityLevels();
  host::programValues.finishTime = ui::NowText();
  // One entry: the run record keeps the hash of exactly what the log gets.
  const std::string logEntry = host::RunsActionLogEntry();
  runs::NoteActionLogEntry(logEntry);
  host::WriteActionLog(logEntry);
  runs::FinishRunRecord();
  // The run is complete: the dialog waits for a key, and a held signal ends
  // the program without it.
  ui::StopHoldingEndingSignals();
  if (!ui::HeldSignal()) ShowCompletionDialog();
  WriteStatusLine("", ui::kBarKey);
  shellState.changesProcessed = true;
}

}  // namespace app

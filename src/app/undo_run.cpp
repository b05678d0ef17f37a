#include "app/undo_run.h"

#include "app/console.h"
#include "app/error_log.h"
#include "app/shell.h"
#include "app/status_line.h"
#include "host/action_log.h"
#include "host/append_text_file.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "platform/error_report.h"
#include "platform/host_path.h"
#include "ui/ending_signals.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "undo/record_check.h"
#include "undo/restore.h"
#include "undo/restore_report.h"
#include "undo/restore_windows.h"
#include "undo/run_directory.h"
#include "undo/run_files.h"

namespace app {

namespace {

std::string Shown(const std::string& path) { return platform::ShownPath(path); }

// Carries the plan out with the outside signals held, logs it and removes
// the record; a signal that came in meanwhile ends the program now.
void PutBack(undo::RunRecord& record, const undo::RestorePlan& plan) {
  const ui::SavedRectangle keyBar = ui::SaveRectangle(1, ui::kScreenRows, ui::kScreenColumns, ui::kScreenRows);
  {
    SignalsHeld signalsHeld(" Standby....Putting the host files back!");
    undo::CarryOutRestore(record, plan);
    const std::string log = host::ActionLogPath();
    host::AppendTextFile(log, log, undo::RestoreLogEntry(record, plan, ui::TodayText(), ui::NowText()));
    if (record.state == undo::RunState::kRunning) AppendToErrorLog(undo::RestoreErrorLogLine(record, plan));
    undo::RemoveRunDirectory();
  }
  ui::RestoreRectangle(keyBar);
  if (ui::HeldSignal()) ExitProgram();
}

// A record that names anything but this host's own files steers nothing: a
// fatal report, with nothing put back and the run directory left as it is.
void CheckRecordIsThisHosts(const undo::RunRecord& record) {
  host::ReadHostConfig();
  const std::string problem = undo::RecordProblem(record);
  if (!problem.empty())
    platform::ReportError("Run record not used, nothing was put back: " + Shown(undo::RunRecordPath()), true,
                          "Reason: " + problem);
}

[[noreturn]] void EndWithNothingChanged(const undo::RunRecord& record) {
  ConsoleLine("Nothing was put back. The copies of the run of " + undo::StartedText(record) + " stay in " +
              Shown(undo::RunDirectory()) + ".");
  ExitProgram();
}

}  // namespace

void OfferToPutBackUnfinishedRun() {
  undo::RunRecord record;
  if (!undo::ReadRunRecord(record) || record.state == undo::RunState::kFinished) return;
  CheckRecordIsThisHosts(record);
  const undo::RestorePlan plan = undo::PlanRestore(record);
  if (!undo::AskToPutBack(record, plan)) EndWithNothingChanged(record);
  PutBack(record, plan);
  if (plan.databaseLeft != undo::DatabaseLeft::kNo) undo::ShowDatabaseLeft(plan);
}

void UndoLastRun() {
  undo::RunRecord record;
  if (!undo::ReadRunRecord(record)) {
    ConsoleLine("There is no run to undo in " + Shown(host::programValues.homeDir) + ".");
    ExitProgram();
  }
  CheckRecordIsThisHosts(record);
  const undo::RestorePlan plan = undo::PlanRestore(record);
  if (!plan.changedSinceRun.empty()) {
    undo::ShowUndoRefused(record, plan);
    for (const std::string& path : plan.changedSinceRun)
      ConsoleLine("Nothing was put back: " + Shown(path) + " has changed since the run of " +
                  undo::StartedText(record) + ".");
    ExitProgram();
  }
  if (!undo::AskToPutBack(record, plan)) EndWithNothingChanged(record);
  PutBack(record, plan);
  for (size_t i = 0; i < record.files.size(); ++i) {
    if (plan.actions[i] == undo::FileAction::kPutBack) ConsoleLine("Put back: " + Shown(record.files[i].path));
    if (plan.actions[i] == undo::FileAction::kRemove) ConsoleLine("Removed: " + Shown(record.files[i].path));
  }
  if (plan.databaseLeft != undo::DatabaseLeft::kNo) ConsoleLine(undo::DatabaseLeftText(plan));
  ConsoleLine("The host is as it was before the run of " + undo::StartedText(record) + ".");
  ExitProgram();
}

}  // namespace app

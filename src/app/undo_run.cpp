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
#include "runs/record_check.h"
#include "runs/restore.h"
#include "runs/restore_report.h"
#include "runs/restore_windows.h"
#include "runs/run_directory.h"
#include "runs/run_files.h"

namespace app {

namespace {

std::string Shown(const std::string& path) { return platform::ShownPath(path); }

// Carries the plan out with the outside signals held, logs it and removes
// the record; a signal that came in meanwhile ends the program now.
void PutBack(runs::RunRecord& record, const runs::RestorePlan& plan) {
  const ui::SavedRectangle keyBar = ui::SaveRectangle(1, ui::kScreenRows, ui::kScreenColumns, ui::kScreenRows);
  {
    SignalsHeld signalsHeld(" Standby....Putting the host files back!");
    runs::CarryOutRestore(record, plan);
    const std::string log = host::ActionLogPath();
    host::AppendTextFile(log, log, runs::RestoreLogEntry(record, plan, ui::TodayText(), ui::NowText()));
    if (record.state == runs::RunState::kRunning) AppendToErrorLog(runs::RestoreErrorLogLine(record, plan));
    runs::RemoveRunDirectory();
  }
  ui::RestoreRectangle(keyBar);
  if (ui::HeldSignal()) ExitProgram();
}

// A record that names anything but this host's own files steers nothing: a
// fatal report, with nothing put back and the run directory left as it is.
void CheckRecordIsThisHosts(const runs::RunRecord& record) {
  host::ReadHostConfig();
  const std::string problem = runs::RecordProblem(record);
  if (!problem.empty())
    platform::ReportError("Run record not used, nothing was put back: " + Shown(runs::RunRecordPath()), true,
                          "Reason: " + problem);
}

[[noreturn]] void EndWithNothingChanged(const runs::RunRecord& record) {
  ConsoleLine("Nothing was put back. The copies of the run of " + runs::StartedText(record) + " stay in " +
              Shown(runs::RunDirectory()) + ".");
  ExitProgram();
}

}  // namespace

void OfferToPutBackUnfinishedRun() {
  runs::RunRecord record;
  if (!runs::ReadRunRecord(record) || record.state == runs::RunState::kFinished) return;
  CheckRecordIsThisHosts(record);
  const runs::RestorePlan plan = runs::PlanRestore(record);
  if (!runs::AskToPutBack(record, plan)) EndWithNothingChanged(record);
  PutBack(record, plan);
  if (plan.databaseLeft != runs::DatabaseLeft::kNo) runs::ShowDatabaseLeft(plan);
}

void UndoLastRun() {
  runs::RunRecord record;
  if (!runs::ReadRunRecord(record)) {
    ConsoleLine("There is no run to undo in " + Shown(host::programValues.homeDir) + ".");
    ExitProgram();
  }
  CheckRecordIsThisHosts(record);
  const runs::RestorePlan plan = runs::PlanRestore(record);
  if (!plan.changedSinceRun.empty()) {
    runs::ShowUndoRefused(record, plan);
    for (const std::string& path : plan.changedSinceRun)
      ConsoleLine("Nothing was put back: " + Shown(path) + " has changed since the run of " +
                  runs::StartedText(record) + ".");
    ExitProgram();
  }
  if (!runs::AskToPutBack(record, plan)) EndWithNothingChanged(record);
  PutBack(record, plan);
  for (size_t i = 0; i < record.files.size(); ++i) {
    if (plan.actions[i] == runs::FileAction::kPutBack) ConsoleLine("Put back: " + Shown(record.files[i].path));
    if (plan.actions[i] == runs::FileAction::kRemove) ConsoleLine("Removed: " + Shown(record.files[i].path));
  }
  if (plan.databaseLeft != runs::DatabaseLeft::kNo) ConsoleLine(runs::DatabaseLeftText(plan));
  ConsoleLine("The host is as it was before the run of " + runs::StartedText(record) + ".");
  ExitProgram();
}

}  // namespace app

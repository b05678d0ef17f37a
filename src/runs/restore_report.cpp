#include "runs/restore_report.h"

#include "host/action_log.h"
#include "runs/run_files.h"

namespace runs {

namespace {

// Which run it was, in the words of every message: "the run of 03/07/2026 02:05:09 pm".
std::string TheRun(const RunRecord& record) { return "the run of " + StartedText(record); }

std::string Line(const std::string& text) { return text + "\r\n"; }

}  // namespace

std::string DatabaseLeftText(const RestorePlan& plan) {
  switch (plan.databaseLeft) {
    case DatabaseLeft::kChangedSince:
      return "ALLFILES is left as it is: a node has changed it since the run, so its records keep their new "
             "area numbers.";
    case DatabaseLeft::kRunStopped:
      return "ALLFILES is left as it is: the run stopped while changing it, and the nodes share it, so whether a "
             "node changed it too cannot be told; its records keep the numbers the run gave them.";
    case DatabaseLeft::kNo:
      break;
  }
  return {};
}

std::string TouchedNames(const RunRecord& record, const RestorePlan& plan) {
  std::string names;
  for (const std::string& path : FilesTouched(record, plan)) names += (names.empty() ? "" : ", ") + FileName(path);
  return names;
}

std::vector<std::string> Wrapped(const std::string& text, size_t width, size_t indent) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line = std::string(indent, ' ');
    }
    line += (line.empty() || line.back() == ' ' ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string RestoreLogEntry(const RunRecord& record, const RestorePlan& plan, const std::string& date,
                            const std::string& time) {
  std::string entry = host::ActionLogHeader(date) + Line("Restored: " + time) + Line("");
  const bool undo = record.state != RunState::kRunning;
  entry += Line("Put back as before " + TheRun(record) + (undo ? " (undone):" : ", which did not finish:"));
  entry += Line("");
  if (FilesTouched(record, plan).empty()) entry += Line(" *  Every file was as before it.");
  for (size_t i = 0; i < record.files.size(); ++i) {
    if (plan.actions[i] == FileAction::kPutBack) entry += Line("  " + record.files[i].path);
    if (plan.actions[i] == FileAction::kRemove) entry += Line("  " + record.files[i].path + "  (removed: not there before)");
  }
  if (plan.databaseLeft != DatabaseLeft::kNo) entry += Line("") + Line(DatabaseLeftText(plan));
  return entry;
}

std::string RestoreErrorLogLine(const RunRecord& record, const RestorePlan& plan) {
  std::string line = "Put back as before " + TheRun(record) + ", which did not finish: ";
  const std::string names = TouchedNames(record, plan);
  line += names.empty() ? "every file was as before it" : names;
  if (plan.databaseLeft != DatabaseLeft::kNo) line += ". " + DatabaseLeftText(plan);
  return line;
}

}  // namespace runs

#include "runs/restore_windows.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ui/key_source.h"
#include "ui/linux_text.h"
#include "ui/palette.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "runs/restore_report.h"
#include "runs/run_files.h"

namespace runs {

namespace {

constexpr int kLeft = 4, kRight = 77;
constexpr size_t kTextWidth = kRight - kLeft - 3;  // one blank at each side inside the frame
constexpr int kMostRows = ui::kScreenRows - 2;

constexpr size_t kPathIndent = 4;
constexpr size_t kQuestionRows = 2;

struct WindowText {
  std::vector<std::string> lines;
  void Add(const std::string& text, size_t indent = 2) {
    for (const std::string& line : Wrapped(text, kTextWidth, indent)) lines.push_back(line);
  }
  // `text` on lines of its own after `indent` blanks, broken wherever the
  // width ends: a path has no blanks to break at, and every character of it
  // counts.
  void AddBroken(const std::string& text, size_t indent) {
    const size_t width = kTextWidth - indent;
    for (size_t start = 0; start < text.size(); start += width)
      lines.push_back(std::string(indent, ' ') + text.substr(start, width));
  }
  // `text` wrapped after `indent` blanks, its further lines two more in.
  void AddIndented(const std::string& text, size_t indent) {
    for (const std::string& line : Wrapped(text, kTextWidth - indent, 2))
      lines.push_back(std::string(indent, ' ') + line);
  }
  void Append(const WindowText& more) { lines.insert(lines.end(), more.lines.begin(), more.lines.end()); }
};

std::string DirectoryOf(const std::string& path) { return path.substr(0, path.size() - FileName(path).size()); }

// The files under `heading`, each by its full path; when that takes more
// rows than the window has beside `rowsAfter`, each directory once with the
// names of its files below it.
void AddFiles(WindowText& text, const std::string& heading, const std::vector<std::string>& paths, size_t rowsAfter) {
  WindowText full;
  full.Add(heading);
  for (const std::string& path : paths) full.AddBroken(ui::LinuxTextForScreen(path), kPathIndent);
  if (text.lines.size() + full.lines.size() + rowsAfter <= static_cast<size_t>(kMostRows - 2)) {
    text.Append(full);
    return;
  }
  text.Add(heading);
  for (size_t first = 0, next = 0; first < paths.size(); first = next) {
    const std::string directory = DirectoryOf(paths[first]);
    std::string names;
    for (next = first; next < paths.size() && DirectoryOf(paths[next]) == directory; ++next)
      names += (names.empty() ? "" : ", ") + FileName(paths[next]);
    text.AddBroken(ui::LinuxTextForScreen("in " + directory), kPathIndent);
    text.AddBroken(ui::LinuxTextForScreen(names), kPathIndent + 2);
  }
}

// Opens the window for `text` with `extraRows` more rows below it; false
// when it cannot be opened.
bool OpenTextWindow(const std::string& title, const WindowText& text, int extraRows) {
  const int inner = std::min<int>(static_cast<int>(text.lines.size()) + extraRows, kMostRows - 2);
  const int top = (ui::kScreenRows - (inner + 2)) / 2 + 1;
  ui::SetGrowing(true);
  const bool opened = ui::OpenWindow(
      {kLeft, top, kRight, top + inner + 1, true, ui::kAlertText, ui::kAlertText, ui::kAlertText, title});
  ui::SetGrowing(false);
  if (!opened) return false;
  for (size_t i = 0; i < text.lines.size() && static_cast<int>(i) < inner; ++i)
    ui::WriteAt(2, static_cast<int>(i) + 1, text.lines[i], ui::kAlertText);
  return true;
}

// What the question says for each state of the record: "The run of " + when
// + " did not finish.", what is left to put back, and the question.
struct Wording {
  RunState state;
  const char* title;
  const char* beforeRun;
  const char* afterRun;
  const char* nothingLeft;
  const char* filesLeft;
  const char* question;
};
constexpr Wording kWordings[] = {
    {RunState::kRunning, " Run Not Finished ", "The run of ", " did not finish.", "It had not changed any file yet.",
     "It had changed:", "Put every file back as it was before that run? (Y/N)"},
    {RunState::kUndoing, " Undo Not Finished ", "An undo of the run of ", " did not finish.",
     "Every file is back as before it.", "Still to put back:", "Finish putting every file back as before that run? (Y/N)"},
    {RunState::kFinished, " Undo ", "Undo the run of ", ".", "Every file is already as before it.",
     "Back as before it:", "Undo the run? (Y/N)"},
};

// FILEAREA.DVT and the like hold no numbering of their own.
bool IsBackupOrTemporary(const std::string& path) {
  const std::string name = FileName(path);
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return extension == ".DVT" || extension == ".$$$";
}

// Where ALLFILES' records stand now: as before the run, as its pass left
// them, or part way.
std::string DatabaseNumbering(const RunRecord& record, const RestorePlan& plan) {
  bool asBefore = true, asAfter = true;
  for (size_t i = 0; i < record.files.size(); ++i) {
    const RecordedFile& file = record.files[i];
    if (file.role != FileRole::kData) continue;
    asBefore = asBefore && plan.now[i] == file.before;
    asAfter = asAfter && file.after && plan.now[i] == *file.after;
  }
  if (asBefore) return "ALLFILES: in the old numbering.";
  if (asAfter) return "ALLFILES: every record in the new numbering.";
  return "ALLFILES: some records in the new numbering, the others in the old (its pass did not end).";
}

// For a run that did not finish: what each answer leaves the host as.
WindowText WhatEachAnswerLeaves(const RunRecord& record, const RestorePlan& plan) {
  WindowText text;
  if (FilesTouched(record, plan).empty()) {
    text.Add("Y: nothing needs putting back; Dovetal goes on to the area list.");
    text.Add("N: Dovetal ends; the host stays wholly in the old numbering.");
    return text;
  }
  if (plan.databaseLeft == DatabaseLeft::kNo)
    text.Add("Y: every file goes back: the whole host is then in the old numbering.");
  else
    text.Add("Y: the host files go back to the old numbering; ALLFILES stays as it is (above).");
  text.Add("N: Dovetal ends, changing nothing: the host stays as the run left it:");
  std::string newNumbering, oldNumbering, missing;
  for (size_t i = 0; i < record.files.size(); ++i) {
    const RecordedFile& file = record.files[i];
    if (file.role != FileRole::kHost || IsBackupOrTemporary(file.path)) continue;
    std::string& list = plan.now[i] == file.before ? oldNumbering : plan.now[i].present ? newNumbering : missing;
    list += (list.empty() ? "" : ", ") + FileName(file.path);
  }
  if (!newNumbering.empty()) text.AddIndented("in the new numbering: " + newNumbering + ".", 4);
  if (!oldNumbering.empty()) text.AddIndented("in the old numbering: " + oldNumbering + ".", 4);
  if (!missing.empty()) text.AddIndented("missing: " + missing + " (its old records are in its .DVT file).", 4);
  text.AddIndented(DatabaseNumbering(record, plan), 4);
  if (plan.databaseMarked)
    text.AddIndented("ALLFILES is marked as being changed: the nodes cannot open it until the run is put back.", 4);
  return text;
}

bool Ask(const std::string& title, const WindowText& text, const std::string& question) {
  if (!OpenTextWindow(title, text, 2)) return false;
  const bool yes = ui::AskYesNo(question, 2, static_cast<int>(text.lines.size()) + 2, ui::kAlertText, 'N');
  ui::CloseWindow();
  return yes;
}

void Tell(const std::string& title, const WindowText& text) {
  if (!OpenTextWindow(title, text, 2)) return;
  ui::WriteAt(2, static_cast<int>(text.lines.size()) + 2, "Press any key...", ui::kAlertText);
  ui::ReadKey();
  ui::CloseWindow();
}

}  // namespace

bool AskToPutBack(const RunRecord& record, const RestorePlan& plan) {
  const Wording* wording = &kWordings[0];
  for (const Wording& entry : kWordings)
    if (entry.state == record.state) wording = &entry;
  const std::vector<std::string> paths = FilesTouched(record, plan);
  WindowText text, after;
  if (plan.databaseLeft != DatabaseLeft::kNo) after.Add(DatabaseLeftText(plan));
  if (record.state == RunState::kRunning) after.Append(WhatEachAnswerLeaves(record, plan));
  text.Add(wording->beforeRun + StartedText(record) + wording->afterRun);
  if (paths.empty()) text.Add(wording->nothingLeft);
  if (!paths.empty()) AddFiles(text, wording->filesLeft, paths, after.lines.size() + kQuestionRows);
  text.Append(after);
  return Ask(wording->title, text, wording->question);
}

void ShowUndoRefused(const RunRecord& record, const RestorePlan& plan) {
  WindowText text;
  text.Add("The run of " + StartedText(record) + " cannot be undone:");
  const std::string changed = " has changed since the run.";
  for (const std::string& path : plan.changedSinceRun) {
    text.AddBroken(ui::LinuxTextForScreen(path), kPathIndent);
    if (text.lines.back().size() + changed.size() <= kTextWidth)
      text.lines.back() += changed;
    else
      text.AddBroken(changed.substr(1), kPathIndent + 2);
  }
  text.Add("Nothing was put back.");
  Tell(" Undo ", text);
}

void ShowDatabaseLeft(const RestorePlan& plan) {
  WindowText text;
  text.Add("The host files are back as they were before the run.");
  text.Add(DatabaseLeftText(plan));
  Tell(" ALLFILES ", text);
}

}  // namespace runs

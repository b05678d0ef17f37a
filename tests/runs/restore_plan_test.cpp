// What a restore decides for each file of a run before it puts anything
// back: which files it leaves, puts back or removes, whether it leaves
// ALLFILES to the nodes, which files refuse an undo, and whether it takes the
// run's entry out of the action log. One table of cases over real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/content_hash.h"
#include "support/temp_dir.h"
#include "ui/screen.h"
#include "runs/restore.h"

namespace runs_test {
namespace {

using runs::DatabaseLeft;
using runs::FileAction;
using runs::FileRole;
using runs::RunState;

// A file's content at one moment: "-" for no file, "?" (only after the run)
// for a state not known, anything else the bytes themselves.
using Content = const char*;

runs::FileState StateOf(const std::string& content) {
  if (content == "-") return {};
  const std::vector<uint8_t> bytes(content.begin(), content.end());
  return {true, static_cast<int64_t>(bytes.size()), platform::HashOfBytes(bytes)};
}

struct FileCase {
  FileRole role;
  Content before, after, now;
  FileAction action;  // what the plan does with it
  bool refusesUndo;   // it is named among the files changed since the run
};

struct PlanCase {
  const char* what;
  RunState state;
  bool shared;
  std::vector<FileCase> files;
  DatabaseLeft databaseLeft;
};

constexpr FileRole kHost = FileRole::kHost, kData = FileRole::kData, kDialog = FileRole::kDialog;
constexpr FileAction kLeave = FileAction::kLeave, kPutBack = FileAction::kPutBack, kRemove = FileAction::kRemove;
constexpr RunState kUnfinished = RunState::kRunning, kUndo = RunState::kFinished;

const PlanCase kPlanCases[] = {
    {"an unfinished run: a changed file is put back, one it made is removed, one as before is left (rules 1, 2)",
     kUnfinished,
     false,
     {{kHost, "old", "?", "new", kPutBack, false},
      {kHost, "-", "?", "made", kRemove, false},
      {kHost, "same", "?", "same", kLeave, false},
      {kHost, "-", "?", "-", kLeave, false}},
     DatabaseLeft::kNo},
    {"an undo of files as the run left them puts them back; one already as before is left (rules 2, 4)",
     kUndo,
     false,
     {{kHost, "old", "new", "new", kPutBack, false},
      {kHost, "-", "made", "made", kRemove, false},
      {kHost, "old", "new", "old", kLeave, false},
      {kHost, "-", "made", "-", kLeave, false}},
     DatabaseLeft::kNo},
    {"an undo refuses for every file changed since the run, a file it made included (rule 4)",
     kUndo,
     false,
     {{kHost, "old", "new", "newer", kPutBack, true},
      {kHost, "-", "made", "changed", kRemove, true},
      {kHost, "old", "new", "new", kPutBack, false}},
     DatabaseLeft::kNo},
    {"ALLFILES of a host that is not shared counts as any other file for an undo (rule 4)",
     kUndo,
     false,
     {{kData, "dat", "dat2", "dat3", kPutBack, true}, {kData, "ix", "ix2", "ix2", kPutBack, false}},
     DatabaseLeft::kNo},
    {"a shared ALLFILES as the run left it is put back whole, its dialog file whatever it holds (rule 5)",
     kUndo,
     true,
     {{kData, "dat", "dat2", "dat2", kPutBack, false},
      {kData, "ix", "ix2", "ix2", kPutBack, false},
      {kDialog, "dia", "dia2", "dia3", kPutBack, false},
      {kHost, "old", "new", "new", kPutBack, false}},
     DatabaseLeft::kNo},
    {"a shared ALLFILES changed by the nodes since the run is left, the host files are put back (rule 5)",
     kUndo,
     true,
     {{kData, "dat", "dat2", "dat3", kLeave, false},
      {kData, "ix", "ix2", "ix2", kLeave, false},
      {kDialog, "dia", "dia2", "dia2", kLeave, false},
      {kHost, "old", "new", "new", kPutBack, false}},
     DatabaseLeft::kChangedSince},
    {"a shared ALLFILES the unfinished run changed is left: no state of it is the run's alone (rule 5)",
     kUnfinished,
     true,
     {{kData, "dat", "?", "dat2", kLeave, false},
      {kData, "ix", "?", "ix", kLeave, false},
      {kHost, "old", "?", "new", kPutBack, false}},
     DatabaseLeft::kRunStopped},
    {"a shared ALLFILES the unfinished run did not reach is left as it is, its dialog file too (rule 5)",
     kUnfinished,
     true,
     {{kData, "dat", "?", "dat", kLeave, false},
      {kDialog, "dia", "?", "dia2", kPutBack, false},
      {kHost, "old", "?", "new", kPutBack, false}},
     DatabaseLeft::kNo},
};

class RestorePlanTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::InitScreen(); }
  support::TempDir home;

  runs::RunRecord RecordOf(RunState state, bool shared, const std::vector<FileCase>& files) {
    runs::RunRecord record;
    record.state = state;
    record.shared = shared;
    int number = 0;
    for (const FileCase& file : files) {
      const std::string path = home.path + "FILE" + std::to_string(++number) + ".DAT";
      std::remove(path.c_str());
      const std::string now = file.now;
      if (now != "-") support::WriteFileBytes(path, std::vector<uint8_t>(now.begin(), now.end()));
      std::optional<runs::FileState> after;
      if (std::string(file.after) != "?") after = StateOf(file.after);
      record.files.push_back({file.role, StateOf(file.before), {}, after, path});
    }
    record.log.path = home.path + "DOVETAL.LOG";
    return record;
  }
};

TEST_F(RestorePlanTest, EachFileIsLeftPutBackOrRemovedByTheRules) {
  for (const PlanCase& c : kPlanCases) {
    SCOPED_TRACE(c.what);
    const runs::RunRecord record = RecordOf(c.state, c.shared, c.files);
    const runs::RestorePlan plan = runs::PlanRestore(record);

    std::vector<FileAction> actions;
    std::vector<std::string> refusing;
    for (size_t i = 0; i < c.files.size(); ++i) {
      actions.push_back(c.files[i].action);
      if (c.files[i].refusesUndo) refusing.push_back(record.files[i].path);
    }
    EXPECT_EQ(plan.actions, actions);
    EXPECT_EQ(plan.changedSinceRun, refusing);
    EXPECT_EQ(plan.databaseLeft, c.databaseLeft);
    EXPECT_FALSE(plan.cutLogEntry);  // no entry recorded
  }
}

// Rule 6: the log's end is the run's entry, to the byte, or the log stays.
TEST_F(RestorePlanTest, OnlyAnUnfinishedRunsOwnEntryAtTheLogsEndIsTakenOut) {
  const std::string earlier = "earlier run\r\n";
  const std::string entry = "this run's entry\r\n";
  const std::vector<uint8_t> entryBytes(entry.begin(), entry.end());
  const struct {
    const char* what;
    RunState state;
    std::string log;
    bool cut;
  } cases[] = {
      {"the entry at the end", kUnfinished, earlier + entry, true},
      {"something written after it", kUnfinished, earlier + entry + "more\r\n", false},
      {"the entry changed", kUnfinished, earlier + "this run's entrY\r\n", false},
      {"the entry cut short", kUnfinished, earlier + entry.substr(0, 5), false},
      {"no log any more", kUnfinished, "-", false},
      {"an undo of a finished run", kUndo, earlier + entry, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runs::RunRecord record = RecordOf(c.state, false, {});
    std::remove(record.log.path.c_str());
    if (c.log != "-") support::WriteFileBytes(record.log.path, std::vector<uint8_t>(c.log.begin(), c.log.end()));
    record.log.lengthBefore = static_cast<int64_t>(earlier.size());
    record.log.entry = runs::LogEntry{static_cast<int64_t>(earlier.size()), static_cast<int64_t>(entry.size()),
                                      platform::HashOfBytes(entryBytes)};
    EXPECT_EQ(runs::PlanRestore(record).cutLogEntry, c.cut);
  }
}

}  // namespace
}  // namespace runs_test

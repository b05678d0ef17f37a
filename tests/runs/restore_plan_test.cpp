// What a restore decides for each file of a run before it puts anything
// back: which files it leaves, puts back or removes, whether it leaves
// ALLFILES to the nodes, which files refuse an undo, and whether it takes the
// run's entry out of the action log. One table of cases over real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/content_hash.h"
#include "runs/restore.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace runs_test {
namespace {

using runs::DatabaseLeft;
using runs::FileAction;
using runs::RunState;

constexpr RunState kUnfinished = RunState::kRunning, kUndo = RunState::kFinished;

// One file of a case, as "ROLE BEFORE AFTER NOW ACTION [refused]": ROLE host,
// data or dialog; BEFORE, AFTER and NOW its content before the run, as the
// run left it and now, "-" for no file and (AFTER only) "?" for not known;
// ACTION what the plan does with it: leave, put or remove; "refused" when
// it is named among the files changed since the run, which refuse an undo.
struct FileCase {
  runs::FileRole role = runs::FileRole::kHost;
  std::string before, after, now;
  FileAction action = FileAction::kLeave;
  bool refused = false;
};

FileCase Parse(const std::string& spec) {
  std::istringstream words(spec);
  std::string role, action, refused;
  FileCase file;
  words >> role >> file.before >> file.after >> file.now >> action >> refused;
  file.role = role == "data"     ? runs::FileRole::kData
              : role == "dialog" ? runs::FileRole::kDialog
                                 : runs::FileRole::kHost;
  file.action = action == "put" ? FileAction::kPutBack : action == "remove" ? FileAction::kRemove : FileAction::kLeave;
  file.refused = refused == "refused";
  return file;
}

runs::FileState StateOf(const std::string& content) {
  if (content == "-") return {};
  const std::vector<uint8_t> bytes(content.begin(), content.end());
  return {true, static_cast<int64_t>(bytes.size()), platform::HashOfBytes(bytes)};
}

struct PlanCase {
  RunState state;
  bool shared;
  DatabaseLeft databaseLeft;
  std::vector<std::string> files;
};

const PlanCase kPlanCases[] = {
    // An unfinished run: a changed file is put back, one it made is removed,
    // one as before is left (rules 1, 2).
    {kUnfinished, false, DatabaseLeft::kNo,
     {"host old ? new put", "host - ? made remove", "host same ? same leave", "host - ? - leave"}},
    // An undo of files as the run left them puts them back; one already as
    // before is left (rules 2, 4).
    {kUndo, false, DatabaseLeft::kNo,
     {"host old new new put", "host - made made remove", "host old new old leave", "host - made - leave"}},
    // An undo refuses for every file changed since the run, one the run made
    // included (rule 4).
    {kUndo, false, DatabaseLeft::kNo,
     {"host old new newer put refused", "host - made changed remove refused", "host old new new put"}},
    // ALLFILES of a host that is not shared counts as any other file for an
    // undo (rule 4).
    {kUndo, false, DatabaseLeft::kNo, {"data dat dat2 dat3 put refused", "data ix ix2 ix2 put"}},
    // A shared ALLFILES as the run left it is put back whole, its dialog file
    // whatever that holds (rule 5).
    {kUndo, true, DatabaseLeft::kNo,
     {"data dat dat2 dat2 put", "data ix ix2 ix2 put", "dialog dia dia2 dia3 put", "host old new new put"}},
    // A shared ALLFILES the nodes changed since the run is left, the host
    // files are put back all the same (rule 5).
    {kUndo, true, DatabaseLeft::kChangedSince,
     {"data dat dat2 dat3 leave", "data ix ix2 ix2 leave", "dialog dia dia2 dia2 leave", "host old new new put"}},
    // A shared ALLFILES the unfinished run changed is left: no state of it is
    // known to be the run's alone (rule 5).
    {kUnfinished, true, DatabaseLeft::kRunStopped, {"data db ? new leave", "data ix ? ix leave", "host old ? new put"}},
    // A shared ALLFILES the unfinished run did not reach is left as it is;
    // its dialog file is put back (rule 5).
    {kUnfinished, true, DatabaseLeft::kNo, {"data dat ? dat leave", "dialog dia ? dia2 put", "host old ? new put"}},
};

// Rule 6: the log's end is the run's entry, to the byte, or the log stays.
const std::string kEarlierEntry = "earlier run\r\n";
const std::string kRunsEntry = "this run's entry\r\n";

struct LogCase {
  const char* what;
  bool undo;
  std::string log;  // "-" for no log
  bool cut;
};

const LogCase kLogCases[] = {
    {"the entry at the end", false, kEarlierEntry + kRunsEntry, true},
    {"something written after it", false, kEarlierEntry + kRunsEntry + "more\r\n", false},
    {"the entry changed", false, kEarlierEntry + "this run's entrY\r\n", false},
    {"the entry cut short", false, kEarlierEntry + kRunsEntry.substr(0, 5), false},
    {"no log any more", false, "-", false},
    {"an undo of a finished run", true, kEarlierEntry + kRunsEntry, false},
};

class RestorePlanTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::InitScreen(); }
  support::TempDir home;

  // The record of a run over `files`, each written as it is now.
  runs::RunRecord RecordOf(RunState state, bool shared, const std::vector<FileCase>& files) {
    runs::RunRecord record;
    record.state = state;
    record.shared = shared;
    int number = 0;
    for (const FileCase& file : files) {
      const std::string path = home.path + "FILE" + std::to_string(++number) + ".DAT";
      Place(path, file.now);
      std::optional<runs::FileState> after;
      if (file.after != "?") after = StateOf(file.after);
      record.files.push_back({file.role, StateOf(file.before), {}, after, path});
    }
    record.log.path = home.path + "DOVETAL.LOG";
    return record;
  }
  static void Place(const std::string& path, const std::string& content) {
    std::remove(path.c_str());
    if (content != "-") support::WriteFileBytes(path, std::vector<uint8_t>(content.begin(), content.end()));
  }
};

TEST_F(RestorePlanTest, EachFileIsLeftPutBackOrRemovedByTheRules) {
  for (const PlanCase& c : kPlanCases) {
    SCOPED_TRACE("the case of files " + ::testing::PrintToString(c.files));
    std::vector<FileCase> files;
    for (const std::string& spec : c.files) files.push_back(Parse(spec));
    const runs::RunRecord record = RecordOf(c.state, c.shared, files);
    const runs::RestorePlan plan = runs::PlanRestore(record);

    std::vector<FileAction> actions;
    std::vector<std::string> refusing;
    for (size_t i = 0; i < files.size(); ++i) {
      actions.push_back(files[i].action);
      if (files[i].refused) refusing.push_back(record.files[i].path);
    }
    EXPECT_EQ(plan.actions, actions);
    EXPECT_EQ(plan.changedSinceRun, refusing);
    EXPECT_EQ(plan.databaseLeft, c.databaseLeft);
    EXPECT_FALSE(plan.cutLogEntry);  // no entry recorded
  }
}

TEST_F(RestorePlanTest, OnlyAnUnfinishedRunsOwnEntryAtTheLogsEndIsTakenOut) {
  const std::vector<uint8_t> entryBytes(kRunsEntry.begin(), kRunsEntry.end());
  for (const LogCase& c : kLogCases) {
    SCOPED_TRACE(c.what);
    runs::RunRecord record = RecordOf(c.undo ? kUndo : kUnfinished, false, {});
    Place(record.log.path, c.log);
    record.log.lengthBefore = static_cast<int64_t>(kEarlierEntry.size());
    record.log.entry = runs::LogEntry{static_cast<int64_t>(kEarlierEntry.size()),
                                      static_cast<int64_t>(kRunsEntry.size()), platform::HashOfBytes(entryBytes)};
    EXPECT_EQ(runs::PlanRestore(record).cutLogEntry, c.cut);
  }
}

}  // namespace
}  // namespace runs_test

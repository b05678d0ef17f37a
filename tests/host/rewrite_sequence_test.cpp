// The host-file steps in the order processing runs them, on one home
// directory: a fault ends the run with every file not yet reached untouched,
// and a step whose status window cannot be opened is skipped alone.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "host/action_log.h"
#include "host/area_table.h"
#include "host/conference_record.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "host/security_level_record.h"
#include "host/update_area_counts.h"
#include "host_files_fixture.h"
#include "platform/failures.h"
#include "rewrite_test_support.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "ui/key_source.h"
#include "ui/screen.h"

namespace {

// Edges are screen columns and rows counted from 1 and include the frame, so the checks subtract 1
// to index the recorded rows.
struct StatusWindow {
  int left, top, right, bottom;
  std::string title;
};

struct Step {
  const char* name;
  void (*run)();
  // The fault test damages files[0], so for the steps it picks that must be a file the step reads
  // as records. A file missing from this list is compared by neither test.
  std::vector<std::string> files;  // what the step writes
  StatusWindow window;
};

// The order is the run order, and the fault test picks steps by their index here.
const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"RewriteFileAreas", host::RewriteFileAreas, {"FILEAREA.DAT", "FILEAREA.DVT"}, {20, 9, 60, 15, " Status "}},
      {"RewriteConferenceAccess", host::RewriteConferenceAccess, {"CONFDESC.DAT", "CONFDESC.DVT"},
       {20, 9, 60, 15, " Updating File Access "}},
      {"UpdateAreaCounts", host::UpdateAreaCounts, {"MAKEWILD.DAT", "NODEINFO.DAT"},
       {22, 9, 58, 15, " Updating MAKEWILD.DAT "}},
      {"RewriteSecurityLevels", host::RewriteSecurityLevels, {"SECLEVEL.DAT"},
       {22, 9, 58, 15, " Updating SECURITY.DAT "}},
      {"WriteActionLog", [] { host::WriteActionLog(host::RunsActionLogEntry()); }, {"DOVETAL.LOG"}, {22, 9, 58, 15, " Status "}},
  };
  return steps;
}

// Keeps the screen as it is shown right after each window opens.
struct WindowRecorder : ui::KeySource {
  struct Shown {
    std::vector<std::string> rows;  // screen rows 1..25
    std::vector<std::vector<uint8_t>> attributes;
  };
  std::vector<Shown> opened;
  int windowsShown = 0;
  // A window counts as opened when more windows are open than at the previous Show, so showing the
  // same one again records nothing. The count must be seen to drop between two windows, or the
  // second is missed.
  void Show() override {
    int windows = ui::OpenWindowCount();
    if (windows > windowsShown) {
      Shown shown;
      for (int row = 1; row <= ui::kScreenRows; ++row) {
        shown.rows.push_back(ui::RowText(row));
        shown.attributes.emplace_back();
        for (int column = 1; column <= ui::kScreenColumns; ++column)
          shown.attributes.back().push_back(ui::CellAt(column, row).attribute);
      }
      opened.push_back(shown);
    }
    windowsShown = windows;
  }
  // Answers at once, so a wait for a key does not depend on a keyboard.
  ui::Key NextKey() override { return ui::kKeyEscape; }
};

using Snapshot = std::map<std::string, std::vector<uint8_t>>;  // absent files are missing

struct RewriteSequenceTest : host_test::HostFilesTest {
  std::unique_ptr<support::TempDir> runHome;

  // A fresh home directory for each run of the steps.
  void Prepare() {
    runHome = std::make_unique<support::TempDir>();
    ui::InitScreen();
    ui::FailWindowOpens(false);
    host::programValues.homeDir = runHome->path;
    host::OverrideActionLogDirectory(runHome->path);
    support::WriteHostHome(runHome->path, {"One", "Two", "Three", "Four", "Five"}, 40);
    host::ReadHostConfig();
    host::programValues.fileCount = 33;  // as the file database pass left it
    support::WriteFileBytes(runHome->path + "CONFDESC.DAT",
                            support::JoinRecords({support::ConferenceRecord("Main", 1, {2, 3, 5}),
                                                  support::ConferenceRecord("Other", 2, {1})}));
    support::WriteFileBytes(runHome->path + "SECLEVEL.DAT",
                            support::JoinRecords({support::SecurityLevelRecord("New", 1, {1, 5}, {3}),
                                                  support::SecurityLevelRecord("Sysop", 2, {1, 2, 3, 4, 5}, {2})}));
    host_test::ArrangeAreas(host::areaTable, 5, "1 5 2D 3C 4");
  }
  Snapshot Take() {
    Snapshot files;
    for (const Step& step : Steps())
      for (const std::string& name : step.files)
        if (support::PathExists(runHome->path + name)) files[name] = support::ReadFileBytes(runHome->path + name);
    return files;
  }
  static bool Same(const Snapshot& a, const Snapshot& b, const std::string& name) {
    return a.count(name) == b.count(name) && (!a.count(name) || a.at(name) == b.at(name));
  }
};

TEST_F(RewriteSequenceTest, AFaultLeavesEveryFileNotYetReachedUntouched) {
  const std::vector<uint8_t> stray(50, 0x20);  // a partial record behind the whole ones
  for (size_t victim : {0u, 1u, 3u}) {
    Prepare();
    const std::string victimFile = Steps()[victim].files[0];
    std::vector<uint8_t> bytes = support::ReadFileBytes(runHome->path + victimFile);
    bytes.insert(bytes.end(), stray.begin(), stray.end());
    support::WriteFileBytes(runHome->path + victimFile, bytes);
    const Snapshot before = Take();

    EXPECT_THROW(for (const Step& step : Steps()) step.run(), platform::RunTimeFault) << victimFile;

    const Snapshot after = Take();
    for (size_t later = victim; later < Steps().size(); ++later)
      for (const std::string& name : Steps()[later].files)
        EXPECT_TRUE(Same(before, after, name)) << name << " changed after a fault in " << victimFile;
  }
}

TEST_F(RewriteSequenceTest, AStepWithoutItsWindowIsSkippedAndTheOthersRun) {
  for (size_t skipped = 0; skipped < Steps().size(); ++skipped) {
    Prepare();
    const Snapshot before = Take();
    for (size_t i = 0; i < Steps().size(); ++i) {
      // Set anew before each step, so the failure is lifted again right after the skipped one.
      ui::FailWindowOpens(i == skipped);
      Steps()[i].run();
    }
    const Snapshot after = Take();
    // Works both ways: the skipped step's files must be unchanged and every other listed file must
    // differ. Prepare therefore has to give each step something to change.
    for (size_t i = 0; i < Steps().size(); ++i)
      for (const std::string& name : Steps()[i].files)
        EXPECT_EQ(Same(before, after, name), i == skipped) << name << " with " << Steps()[skipped].name << " skipped";
    EXPECT_TRUE(recorder.reports().empty());
  }
}

TEST_F(RewriteSequenceTest, EachStepShowsItsOwnStatusWindow) {
  Prepare();
  WindowRecorder screen;
  ui::InstallKeySource(&screen);
  for (const Step& step : Steps()) step.run();
  // The recorder is a local object, so it must be uninstalled before it goes out of scope.
  ui::InstallKeySource(nullptr);
  // Must stop the test on a mismatch, because the loop pairs windows with steps by index.
  ASSERT_EQ(screen.opened.size(), Steps().size());
  for (size_t i = 0; i < Steps().size(); ++i) {
    const StatusWindow& window = Steps()[i].window;
    const WindowRecorder::Shown& shown = screen.opened[i];
    SCOPED_TRACE(Steps()[i].name);
    const std::string& top = shown.rows[window.top - 1];
    const std::string& bottom = shown.rows[window.bottom - 1];
    // The four codes are the single-line box corners of the DOS character set.
    EXPECT_EQ(top[window.left - 1], '\xDA');
    EXPECT_EQ(top[window.right - 1], '\xBF');
    EXPECT_EQ(bottom[window.left - 1], '\xC0');
    EXPECT_EQ(bottom[window.right - 1], '\xD9');
    const int width = window.right - window.left - 1;
    // Centres the title between the side borders, rounding to the left. For columns 20 to 60 the
    // inner width is 39, so the 8 characters of " Status " start at 20 + 1 + 31 / 2 = 36.
    const int titleColumn = window.left + 1 + (width - static_cast<int>(window.title.size())) / 2;
    EXPECT_EQ(top.substr(titleColumn - 1, window.title.size()), window.title);
    // In a text-mode attribute the high digit is the background: the title is bright white on
    // green, the frame and the inside bright white on blue.
    EXPECT_EQ(shown.attributes[window.top - 1][titleColumn - 1], 0x2F);
    EXPECT_EQ(shown.attributes[window.top - 1][window.left - 1], 0x1F);
    EXPECT_EQ(shown.attributes[window.top][window.left], 0x1F);  // inside
  }
}

}  // namespace

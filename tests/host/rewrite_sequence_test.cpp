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
#include "platform/failures.h"
#include "rewrite_test_support.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace {

struct Step {
  const char* name;
  void (*run)();
  std::vector<std::string> files;  // what the step writes
};

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"RewriteFileAreas", host::RewriteFileAreas, {"FILEAREA.DAT", "FILEAREA.DVT"}},
      {"RewriteConferenceAccess", host::RewriteConferenceAccess, {"CONFDESC.DAT", "CONFDESC.DVT"}},
      {"UpdateAreaCounts", host::UpdateAreaCounts, {"MAKEWILD.DAT", "NODEINFO.DAT"}},
      {"RewriteSecurityLevels", host::RewriteSecurityLevels, {"SECLEVEL.DAT"}},
      {"WriteActionLog", host::WriteActionLog, {"DOVETAL.LOG"}},
  };
  return steps;
}

using Snapshot = std::map<std::string, std::vector<uint8_t>>;  // absent files are missing

struct RewriteSequenceTest : ::testing::Test {
  std::unique_ptr<support::TempDir> home;
  support::ReportRecorder recorder;

  // A fresh home directory for each run of the steps.
  void Prepare() {
    home = std::make_unique<support::TempDir>();
    ui::InitScreen();
    ui::FailWindowOpens(false);
    host::homeDir = home->path;
    host::OverrideActionLogDirectory(home->path);
    support::WriteHostHome(home->path, {"One", "Two", "Three", "Four", "Five"}, 40);
    host::ReadHostConfig();
    host::fileCount = 33;  // as the file database pass left it
    support::WriteFileBytes(home->path + "CONFDESC.DAT",
                            support::JoinRecords({support::ConferenceRecord("Main", 1, {2, 3, 5}),
                                                  support::ConferenceRecord("Other", 2, {1})}));
    support::WriteFileBytes(home->path + "SECLEVEL.DAT",
                            support::JoinRecords({support::SecurityLevelRecord("New", 1, {1, 5}, {3}),
                                                  support::SecurityLevelRecord("Sysop", 2, {1, 2, 3, 4, 5}, {2})}));
    rewrite_test::ArrangeAreas(host::areaTable, 5, "1 5 2D 3C 4");
  }
  void TearDown() override {
    ui::FailWindowOpens(false);
    host::OverrideActionLogDirectory({});
    host::ClearAreaTable(host::areaTable);
  }
  Snapshot Take() {
    Snapshot files;
    for (const Step& step : Steps())
      for (const std::string& name : step.files)
        if (support::PathExists(home->path + name)) files[name] = support::ReadFileBytes(home->path + name);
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
    std::vector<uint8_t> bytes = support::ReadFileBytes(home->path + victimFile);
    bytes.insert(bytes.end(), stray.begin(), stray.end());
    support::WriteFileBytes(home->path + victimFile, bytes);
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
      ui::FailWindowOpens(i == skipped);
      Steps()[i].run();
    }
    const Snapshot after = Take();
    for (size_t i = 0; i < Steps().size(); ++i)
      for (const std::string& name : Steps()[i].files)
        EXPECT_EQ(Same(before, after, name), i == skipped) << name << " with " << Steps()[skipped].name << " skipped";
    EXPECT_TRUE(recorder.reports().empty());
  }
}

}  // namespace

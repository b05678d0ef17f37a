// Fault sweep over the host-file steps in processing order: fail the 1st,
// 2nd, 3rd ... file operation until a run goes through without the fault
// firing, and after every faulted run check that the operator's data is
// still whole:
//  - the run ends with a run-time fault carrying a non-zero number or with a
//    fatal report, never with a silent success; a run whose fault was taken
//    as "file absent" (a probe that the file really failed) must end with
//    exactly the files of a clean run;
//  - steps that had finished left their final files, steps that had not
//    started left their files byte for byte (absent ones absent);
//  - FILEAREA.DAT and CONFDESC.DAT: the old content is whole under .DAT or
//    .DVT; a .DAT that is there is exactly old or exactly new; a missing .DAT
//    (between the two renames) has the new content whole in .$$$;
//  - MAKEWILD.DAT and NODEINFO.DAT are each old or new;
//  - SECLEVEL.DAT, patched in place in one write, is old or new;
//  - DOVETAL.LOG is the earlier log, or the earlier log and the whole entry
//    (with no earlier log, an empty one where the write failed).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "host/action_log.h"
#include "host/area_table.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "host/security_level_record.h"
#include "host/update_area_counts.h"
#include "host_files_fixture.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/failures.h"
#include "platform/file_fault.h"
#include "rewrite_test_support.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;  // a file that is absent has no entry

struct Step {
  void (*run)();
  std::vector<std::string> files;  // everything the step may create, change or remove
};

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {host::RewriteFileAreas, {"FILEAREA.DAT", "FILEAREA.DVT", "FILEAREA.$$$"}},
      {host::RewriteConferenceAccess, {"CONFDESC.DAT", "CONFDESC.DVT", "CONFDESC.$$$"}},
      {host::UpdateAreaCounts, {"MAKEWILD.DAT", "NODEINFO.DAT"}},
      {host::RewriteSecurityLevels, {"SECLEVEL.DAT"}},
      {[] { host::WriteActionLog(host::RunsActionLogEntry()); }, {"DOVETAL.LOG"}},
  };
  return steps;
}

platform::DateTime FixedDateTime() { return {2024, 3, 9, 14, 5, 0, 0}; }

std::optional<std::vector<uint8_t>> Find(const Files& files, const std::string& name) {
  auto found = files.find(name);
  if (found == files.end()) return std::nullopt;
  return found->second;
}

// The names of the files that differ between `a` and `b` (by content or by
// being there), so a failure names files instead of printing their bytes.
std::string DifferingFiles(const Files& a, const Files& b) {
  std::string names;
  Files both = a;
  both.insert(b.begin(), b.end());
  for (const auto& [name, bytes] : both)
    if (Find(a, name) != Find(b, name)) names += name + " ";
  return names;
}

// How one run of the steps ended.
struct Outcome {
  size_t stoppedIn = 0;  // index of the step that stopped the run; Steps().size() when none did
  std::optional<int> faultNumber;
  bool fatalReport = false;
};

struct RewriteFaultSweepTest : host_test::HostFilesTest, ::testing::WithParamInterface<bool> {

  bool earlierBackups() const { return GetParam(); }

  // The host, afresh in the one home directory (MAKEWILD.DAT names it, so
  // every run must use the same): 6 areas, the sixth moved to the front, the third deleted and
  // the fourth cleared; 3 conferences; 3 security levels. With earlier backups,
  // FILEAREA.DVT, CONFDESC.DVT and DOVETAL.LOG of an earlier run are there too.
  void Prepare() {
    for (const auto& entry : std::filesystem::directory_iterator(home.path)) std::filesystem::remove(entry.path());
    ui::InitScreen();
    host::programValues.homeDir = home.path;
    host::OverrideActionLogDirectory(home.path);
    support::WriteHostHome(home.path, {"Uploads", "Games", "Utilities", "Graphics", "Sounds", "Documents"}, 40);
    host::ReadHostConfig();
    host::programValues.fileCount = 27;  // as the file database pass left it
    host::programValues.startTime = "14:02:11 pm";
    host::programValues.finishTime = "14:04:59 pm";
    support::WriteFileBytes(home.path + "CONFDESC.DAT",
                            support::JoinRecords({support::ConferenceRecord("Main", 1, {1, 2, 3, 4, 5, 6}),
                                                  support::ConferenceRecord("Games", 2, {2, 6}),
                                                  support::ConferenceRecord("Closed", 3, {})}));
    support::WriteFileBytes(home.path + "SECLEVEL.DAT",
                            support::JoinRecords({support::SecurityLevelRecord("New", 1, {1, 6}, {1}),
                                                  support::SecurityLevelRecord("Member", 2, {1, 2, 3, 5}, {4, 5}),
                                                  support::SecurityLevelRecord("Sysop", 3, {1, 2, 3, 4, 5, 6}, {3, 6})}));
    if (earlierBackups()) {
      support::WriteFileAreas(home.path + "FILEAREA.DVT", {"Earlier"});
      support::WriteFileBytes(home.path + "CONFDESC.DVT",
                              support::JoinRecords({support::ConferenceRecord("Earlier", 9, {1})}));
      support::WriteFileBytes(home.path + "DOVETAL.LOG", {'e', 'a', 'r', 'l', 'i', 'e', 'r', '\r', '\n'});
    }
    host_test::ArrangeAreas(host::areaTable, 6, "6 1 2 3D 4C 5");
  }

  void SetUp() override {
    HostFilesTest::SetUp();
    platform::ReplaceDateTimeSource(FixedDateTime);
  }

  Outcome RunSteps() {
    Outcome outcome;
    const size_t reportsBefore = recorder.reports().size();
    for (outcome.stoppedIn = 0; outcome.stoppedIn < Steps().size(); ++outcome.stoppedIn) {
      try {
        Steps()[outcome.stoppedIn].run();
      } catch (const platform::RunTimeFault& fault) {
        outcome.faultNumber = fault.number;
        break;
      } catch (const platform::ProgramEnd&) {
        outcome.fatalReport = recorder.reports().size() > reportsBefore && recorder.reports().back().fatal;
        break;
      }
    }
    return outcome;
  }
};

// The old and the new content of a file replaced through NAME.$$$ with a
// NAME.DVT backup.
void ExpectReplacedFileWhole(const Files& now, const Files& before, const Files& after, const std::string& stem) {
  const std::string current = stem + ".DAT", backup = stem + ".DVT", temporary = stem + ".$$$";
  const std::vector<uint8_t> oldBytes = before.at(current), newBytes = after.at(current);
  const auto nowCurrent = Find(now, current), nowBackup = Find(now, backup);
  EXPECT_TRUE(nowCurrent == oldBytes || nowBackup == oldBytes) << "old " << current << " lost";
  if (nowCurrent) {
    EXPECT_TRUE(*nowCurrent == oldBytes || *nowCurrent == newBytes) << current << " neither old nor new";
  } else {
    EXPECT_TRUE(Find(now, temporary) == newBytes) << current << " missing without its new content in " << temporary;
  }
  EXPECT_TRUE(nowBackup == Find(before, backup) || nowBackup == std::nullopt || nowBackup == oldBytes)
      << backup << " is neither the earlier backup nor the old " << current;
}

void ExpectOldOrNew(const Files& now, const Files& before, const Files& after, const std::string& name) {
  const auto nowBytes = Find(now, name);
  EXPECT_TRUE(nowBytes == Find(before, name) || nowBytes == Find(after, name)) << name << " neither old nor new";
}

// A log that was not there may be left empty: created, then its write failed.
void ExpectLogWhole(const Files& now, const Files& before, const Files& after) {
  const auto nowLog = Find(now, "DOVETAL.LOG"), oldLog = Find(before, "DOVETAL.LOG");
  const bool leftEmpty = !oldLog && nowLog && nowLog->empty();
  EXPECT_TRUE(nowLog == oldLog || nowLog == Find(after, "DOVETAL.LOG") || leftEmpty)
      << "DOVETAL.LOG neither the earlier log nor the earlier log and the whole entry";
}

TEST_P(RewriteFaultSweepTest, EveryFailedFileOperationLeavesTheHostFilesWhole) {
  Prepare();
  const Files before = support::FilesIn(home.path);
  const Outcome clean = RunSteps();
  ASSERT_EQ(clean.stoppedIn, Steps().size());
  ASSERT_TRUE(recorder.reports().empty());
  const Files after = support::FilesIn(home.path);
  ASSERT_FALSE(after.count("FILEAREA.$$$") || after.count("CONFDESC.$$$"));
  ASSERT_NE(after.at("SECLEVEL.DAT"), before.at("SECLEVEL.DAT"));
  ASSERT_NE(after.at("CONFDESC.DAT"), before.at("CONFDESC.DAT"));

  std::vector<bool> stoppedIn(Steps().size(), false);
  for (long nth = 1;; ++nth) {
    Prepare();
    platform::ArmFileFault(nth, platform::kDosGeneralFailure);
    const Outcome outcome = RunSteps();
    const bool fired = platform::FileFaultFired();
    platform::DisarmFileFault();
    const Files now = support::FilesIn(home.path);
    if (!fired) {
      EXPECT_EQ(outcome.stoppedIn, Steps().size()) << "run without a fault stopped";
      EXPECT_EQ(DifferingFiles(now, after), "");
      break;
    }
    SCOPED_TRACE("file operation " + std::to_string(nth) + " failed");
    if (outcome.stoppedIn == Steps().size()) {
      // The failed operation was taken as "file absent"; only right if it did not matter.
      EXPECT_EQ(DifferingFiles(now, after), "") << "a failure ended as a success with other files than a clean run";
      continue;
    }
    stoppedIn[outcome.stoppedIn] = true;
    EXPECT_TRUE((outcome.faultNumber && *outcome.faultNumber != 0) || outcome.fatalReport)
        << "stopped without a fault number or a fatal report";

    for (size_t step = 0; step < Steps().size(); ++step)
      for (const std::string& name : Steps()[step].files) {
        if (step < outcome.stoppedIn) {
          EXPECT_TRUE(Find(now, name) == Find(after, name)) << name << " of a finished step";
        } else if (step > outcome.stoppedIn) {
          EXPECT_TRUE(Find(now, name) == Find(before, name)) << name << " of a later step";
        }
      }
    ExpectReplacedFileWhole(now, before, after, "FILEAREA");
    ExpectReplacedFileWhole(now, before, after, "CONFDESC");
    ExpectOldOrNew(now, before, after, "MAKEWILD.DAT");
    ExpectOldOrNew(now, before, after, "NODEINFO.DAT");
    ExpectOldOrNew(now, before, after, "SECLEVEL.DAT");
    ExpectLogWhole(now, before, after);
    if (HasFailure()) break;  // one broken point is enough to look at
  }
  for (size_t step = 0; step < Steps().size(); ++step)
    EXPECT_TRUE(stoppedIn[step]) << "no failure stopped step " << step + 1;
}

INSTANTIATE_TEST_SUITE_P(Backups, RewriteFaultSweepTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("EarlierBackupsPresent") : std::string("NoEarlierBackups");
                         });

}  // namespace

// A run that cannot finish its file database pass never writes a host file:
// a shared ALLFILES whose lock another station keeps for good stops the run
// before anything is written, or, once the pass has begun, ESC or the bound
// on the waiting gives the run up and ALLFILES is put back from its copy; a
// record given up is tried again after the scan; a scan that ends early puts
// the host back too. Every case ends with the host byte for byte as before
// the run, or with the run complete.
#include <gtest/gtest.h>

#include <functional>

#include "filedb/file_db_fixture.h"
#include "filedb/update_pass.h"
#include "filedb/way_out.h"
#include "platform/clock.h"
#include "platform/os_file.h"
#include "platform/region_lock.h"
#include "undo_run_fixture.h"

namespace {

using app_test::Files;
using support::HostFilesIn;
using support::ReadFileBytes;

constexpr int64_t kNodeSlot = 3 + 9;  // the dialog-area slot of station 9

// The retry loop's pauses (500 ms and more; the engine's own 64 ms steps
// between lock attempts pass at once as well), each with the status line it
// leaves on screen; `onRetryPause` runs in the pause with this number
// (1 = the first).
std::vector<std::string> statusLines;
std::function<void(size_t pause)> onRetryPause;

void CountRetryPause(int milliseconds) {
  if (milliseconds < 500) return;
  statusLines.push_back(ui::RowText(25));
  if (onRetryPause) onRetryPause(statusLines.size());
}

struct StoppedRunTest : app_test::UndoRunTest {
  int node = -1;  // another station's open of ALLFILES.DIA

  void SetUp() override {
    UndoRunTest::SetUp();
    statusLines.clear();
    onRetryPause = nullptr;
    platform::ReplaceDelay(CountRetryPause);
    MakeShared();
    // A start that quits gives the DIA file the dialog area the nodes keep
    // there: the host as it stands before the run.
    ASSERT_EQ(Run({ui::kKeyEscape}, {home.path}), 0);
    before = HostFilesIn(home.path);
    ASSERT_EQ(platform::OsOpen(home.path + "ALLFILES.DIA", false, node), 0);
  }
  void TearDown() override {
    filedb::SetAfterEachRecordForTesting(nullptr);
    onRetryPause = nullptr;
    platform::OsClose(node);
    platform::ReplaceDelay(nullptr);
    UndoRunTest::TearDown();
  }
  // The node takes its read lock and keeps it, or lets it go: while it holds
  // it, the program's exclusive lock cannot be had, its reads can.
  void NodeHoldsItsLock() { ASSERT_EQ(platform::OsLockRegion(node, kNodeSlot, 1), 0); }
  void NodeLetsGo() { ASSERT_EQ(platform::OsUnlockRegion(node, kNodeSlot, 1), 0); }
  // Deletes area 1 (the records of areas 2 and 3 are to be renumbered) and
  // processes; `extraKeys` wait behind F10.
  int ProcessWith(std::vector<ui::Key> extraKeys = {}) {
    std::vector<ui::Key> script = {ui::kKeyAltD, ui::kKeyF10};
    script.insert(script.end(), extraKeys.begin(), extraKeys.end());
    return Run(script, {home.path});
  }
  // The same, with `atThePass` run once, when the pass opens its window
  // (after the host files are checked and copied, before the first record).
  int ProcessWithAtThePass(std::function<void()> atThePass, std::vector<ui::Key> extraKeys = {}) {
    struct AtThePass : ui::ScriptedKeys {
      std::function<void()> hook;
      void Show() override {
        if (hook && ui::RowText(9).find(" Update status ") != std::string::npos) std::exchange(hook, {})();
      }
    } script;
    script.hook = std::move(atThePass);
    script.keys = {ui::kKeyAltD, ui::kKeyF10};
    script.keys.insert(script.keys.end(), extraKeys.begin(), extraKeys.end());
    ui::InstallKeySource(&script);
    app::ResetShellState();
    ui::InitScreen();
    console.clear();
    const int exitCode = app_test::RunShellOn(home.path);
    ui::InstallKeySource(&keys);
    return exitCode;
  }
  void ExpectStoppedWithTheHostAsBefore(const std::string& reason) {
    EXPECT_EQ(HostFilesIn(home.path), before);
    EXPECT_FALSE(support::PathExists(home.path + "DOVETAL.RUN"));
    EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.LOG"));
    EXPECT_NE(ErrorLog().find("\r\nThe run was stopped: every file is as before it\r\nReason: " + reason + "\r\n"),
              std::string::npos)
        << ErrorLog();
    // After the error note and the report's own lines, what became of the host.
    EXPECT_NE(console.find("See DOVETAL.ERR for error message!\n\nThe run was stopped: every file is as before it\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("\nProcessing stopped before any host file was written: " + reason +
                           ".\nEvery file is as it was before the run"),
              std::string::npos)
        << console;
  }
};

// The lock for the copies of ALLFILES comes first: the last run's copies and
// every host file stay as they were. ESC while the lock is retried stops the
// run the same way; otherwise it stops after 50 retries of its own (the
// count of earlier calls does not shorten them).
TEST_F(StoppedRunTest, ALockKeptForGoodStopsTheRunBeforeAnythingIsWritten) {
  ASSERT_EQ(ProcessWith({'x'}), 0);  // a finished run leaves its copies
  const Files afterFirstRun = support::FilesIn(home.path + "DOVETAL.RUN");
  const Files hostFiles = HostFilesIn(home.path);
  struct Case {
    const char* what;
    bool pressEscape;
    std::string reason;
    size_t pauses;
  } cases[] = {
      {"the retries run out", false, "it stayed locked through 50 retries", 50},
      {"ESC while they run", true, "ESC pressed while another station held ALLFILES", 3},
  };
  NodeHoldsItsLock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    statusLines.clear();
    std::remove((work.path + "DOVETAL.ERR").c_str());
    onRetryPause = [&](size_t pause) {
      if (c.pressEscape && pause == 3) keys.keys.push_back(ui::kKeyEscape);
    };
    EXPECT_EQ(ProcessWith(), 0);
    EXPECT_NE(ErrorLog().find("\r\nALLFILES is locked by another station: nothing was changed\r\nReason: " +
                              c.reason + "\r\n"),
              std::string::npos)
        << ErrorLog();
    EXPECT_EQ(statusLines.size(), c.pauses);
    EXPECT_NE(statusLines.front().find("Waiting for another station's lock: ESC gives the run up"),
              std::string::npos)
        << statusLines.front();
    EXPECT_EQ(HostFilesIn(home.path), hostFiles);
    EXPECT_EQ(support::FilesIn(home.path + "DOVETAL.RUN"), afterFirstRun);
  }
}

// The node takes its lock once the pass has renumbered the first record
// (AREA2.ZIP) and keeps it: the second (AREA3.ZIP) cannot be changed. ESC
// gives the run up at once; left alone, the run waits for the record through
// its 50 retries, tries it again after the scan and gives up when four
// minutes of waiting are reached. Either way ALLFILES goes back to its copy
// and no host file is written.
TEST_F(StoppedRunTest, DuringThePassEscOrTheBoundGivesTheRunUpWithTheHostPutBack) {
  struct Case {
    const char* what;
    bool pressEscape;
    std::string reason;
  } cases[] = {
      {"ESC", true, "ESC pressed while another station held ALLFILES"},
      {"the bound", false, "another station kept ALLFILES locked 4 minutes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    statusLines.clear();
    std::remove((work.path + "DOVETAL.ERR").c_str());
    bool first = true;
    filedb::SetAfterEachRecordForTesting([&] {
      if (std::exchange(first, false)) NodeHoldsItsLock();
    });
    onRetryPause = [&](size_t pause) {
      if (c.pressEscape && pause == 2) keys.keys.push_back(ui::kKeyEscape);
    };
    const int64_t delayedBefore = platform::MillisecondsDelayed();
    EXPECT_EQ(ProcessWith(), 0);
    ExpectStoppedWithTheHostAsBefore(c.reason);
    EXPECT_NE(console.find("(put back: ALLFILES.DAT, ALLFILES.IX"), std::string::npos) << console;
    ASSERT_FALSE(statusLines.empty());
    EXPECT_NE(statusLines.front().find("ESC gives the run up"), std::string::npos) << statusLines.front();
    if (c.pressEscape) {
      EXPECT_EQ(statusLines.size(), 2u);
    } else {
      // A record's fifty retries, then its second try up to the bound.
      EXPECT_GT(statusLines.size(), 50u);
      EXPECT_NE(ErrorLog().find("Unable to lock file FILE"), std::string::npos);
      EXPECT_GE(platform::MillisecondsDelayed() - delayedBefore, filedb::kLongestLockWaitMs);
    }
    NodeLetsGo();
  }
}

// The node keeps the first record (AREA2.ZIP) locked through the scan and
// lets go once the scan has moved on: the record is given up, the second is
// changed, and the second try after the scan gets the first.
TEST_F(StoppedRunTest, ARecordGivenUpIsTriedAgainAfterTheScanAndTheRunCompletes) {
  filedb::SetAfterEachRecordForTesting([&, first = true]() mutable {
    if (std::exchange(first, false)) NodeLetsGo();
  });
  EXPECT_EQ(ProcessWithAtThePass([&] { NodeHoldsItsLock(); }, {'x'}), 0) << console;

  EXPECT_EQ(statusLines.size(), 50u);  // the first try's retries; the second try gets the lock at once
  EXPECT_NE(ErrorLog().find("Unable to lock file FILE"), std::string::npos) << ErrorLog();
  EXPECT_EQ(ErrorLog().find("The run was stopped"), std::string::npos) << ErrorLog();
  EXPECT_NE(RecordText().find("state finished"), std::string::npos);
  EXPECT_NE(console.find("File records: 0 removed, 2 renumbered."), std::string::npos) << console;
  std::vector<std::string> findings;
  isam::IsamInit(isam::kFileSharingKind, 0x40000000, 0);  // the DIA file holds the nodes' dialog area
  std::map<std::string, filedb::FileRecord> stored = filedb_test::StoredRecordsOf(home.path + "ALLFILES", &findings);
  isam::IsamExit();
  EXPECT_TRUE(findings.empty()) << findings.front();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(filedb::AreaNumber(stored["AREA2.ZIP"]), 1);
  EXPECT_EQ(filedb::AreaNumber(stored["AREA3.ZIP"]), 2);
}

// Garbage over the DIA file between the check of the host files and the
// pass: the scan cannot even begin (10180, a journal that cannot be played
// back), and the host is put back, the DIA file from its copy.
TEST_F(StoppedRunTest, ADiaFileOverwrittenWithGarbageBeforeThePassPutsTheHostBack) {
  const std::string dia = home.path + "ALLFILES.DIA";
  EXPECT_EQ(ProcessWithAtThePass([&] { support::WriteFileBytes(dia, std::vector<uint8_t>(254, 0x5A)); }), 0)
      << console;
  ExpectStoppedWithTheHostAsBefore("the scan of ALLFILES ended early with error 10180");
  EXPECT_NE(console.find("(put back: ALLFILES.DIA)"), std::string::npos) << console;
}

}  // namespace

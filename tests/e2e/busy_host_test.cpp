// Dovetal on a host whose nodes share the file database and are busy with
// it (busy_host.h). Afterwards ALLFILES is sound, every record no node
// deleted is there, each record the pass visited has its new area number
// and each the nodes added its own. And a node that holds the database
// locked for a few seconds shows "Lock retry #" counting in the top right
// corner, then the screen as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/workloads/busy_host.h"

namespace {

using e2e_test::BusyHost;

bool Exists(const std::string& path) { return support::PathExists(path); }

// Dovetal started in `terminal` on the host, with area 1 marked for deletion.
void StartWithAreaOneDeleted(BusyHost& host, support::TmuxTerminal& terminal) {
  ASSERT_TRUE(host.StartDovetal(terminal));
  support::SendKeys(terminal, {"M-d"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*D)"));
}

// Node 2 started to hold the database locked for `milliseconds`; returns once
// it has the lock.
void StartLockHolder(BusyHost& host, int milliseconds, std::vector<pid_t>& holder) {
  holder = {host.StartNode(2, "holder", milliseconds)};
  for (int wait = 0; wait < 200 && !Exists(host.home + "locked"); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Exists(host.home + "locked")) << host.NodeOutput(2);
}

TEST(BusyHost, DovetalRenumbersWhileNodesAddAndDeleteAndTheDatabaseStaysSound) {
  BusyHost host;
  // The pass over the demo host's records takes a fraction of a second
  // locally: nodes that change a record every few milliseconds still make
  // enough changes while it runs.
  host.nodePauseMs = 5;
  ASSERT_TRUE(host.Build());
  e2e_test::RenumberWhileNodesAddAndDelete(host, 120000);
}

TEST(BusyHost, ANodeHoldingTheLockShowsLockRetryCountingThenTheScreenAsItWas) {
  BusyHost host;
  ASSERT_TRUE(host.Build());
  support::TmuxTerminal terminal;
  ASSERT_NO_FATAL_FAILURE(StartWithAreaOneDeleted(host, terminal));
  const std::string topRow = support::PaneRow(terminal, 1);
  // Each try for the exclusive lock lasts 3 seconds, then the retry pauses:
  // 8 seconds give two retries.
  std::vector<pid_t> holder;
  ASSERT_NO_FATAL_FAILURE(StartLockHolder(host, 8000, holder));
  support::SendKeys(terminal, {"F10"});
  ASSERT_TRUE(support::WaitForText(terminal, "Lock retry #0", 6000)) << support::CapturePane(terminal);
  ASSERT_TRUE(support::WaitForText(terminal, "Lock retry #1", 6000)) << support::CapturePane(terminal);
  EXPECT_NE(support::PaneRow(terminal, 1).find("Lock retry #"), std::string::npos);
  ASSERT_TRUE(support::WaitForText(terminal, "Process is complete!", 30000)) << support::CapturePane(terminal);
  EXPECT_EQ(support::PaneRow(terminal, 1), topRow);
  support::SendKeys(terminal, {"Space"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(support::WaitForHelpers(holder, 10000), std::vector<int>{0}) << host.NodeOutput(2);
  EXPECT_FALSE(Exists(host.work.path + "DOVETAL.ERR")) << host.ErrorLog();
  EXPECT_EQ(host.CheckDatabase(), 0);
}

// A node that keeps the database locked: in the real terminal the status
// line offers ESC while "Lock retry #n" shows, and ESC stops the run before
// the copies of ALLFILES are made, with every host file as it was.
TEST(BusyHost, EscWhileANodeKeepsTheLockStopsTheRunWithNothingChanged) {
  BusyHost host;
  ASSERT_TRUE(host.Build());
  support::TmuxTerminal terminal;
  ASSERT_NO_FATAL_FAILURE(StartWithAreaOneDeleted(host, terminal));
  std::vector<pid_t> holder;
  ASSERT_NO_FATAL_FAILURE(StartLockHolder(host, 15000, holder));
  // The host's files, less what the node writes there of its own.
  auto hostFiles = [&] {
    auto files = support::HostFilesIn(host.home);
    std::erase_if(files, [](const auto& file) { return file.first.starts_with("node"); });
    return files;
  };
  const auto before = hostFiles();
  support::SendKeys(terminal, {"F10"});
  ASSERT_TRUE(support::WaitForText(terminal, "Lock retry #0", 6000)) << support::CapturePane(terminal);
  EXPECT_NE(support::PaneRow(terminal, 25).find("ESC gives the run up"), std::string::npos)
      << support::CapturePane(terminal);
  support::SendKeys(terminal, {"Escape"});
  ASSERT_TRUE(support::WaitForText(terminal, "ALLFILES is locked by another station", 10000))
      << support::CapturePane(terminal);
  support::SendKeys(terminal, {"Space"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(support::WaitForHelpers(holder, 20000), std::vector<int>{0}) << host.NodeOutput(2);
  EXPECT_NE(host.ErrorLog().find("ALLFILES is locked by another station: nothing was changed\r\nReason: ESC pressed "
                                 "while another station held ALLFILES\r\n"),
            std::string::npos)
      << host.ErrorLog();
  EXPECT_EQ(hostFiles(), before);
  EXPECT_FALSE(Exists(host.home + "DOVETAL.RUN"));
}

}  // namespace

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

TEST(BusyHost, DovetalRenumbersWhileNodesAddAndDeleteAndTheDatabaseStaysSound) {
  BusyHost host;
  ASSERT_TRUE(host.Build());
  e2e_test::RenumberWhileNodesAddAndDelete(host, 120000);
}

TEST(BusyHost, ANodeHoldingTheLockShowsLockRetryCountingThenTheScreenAsItWas) {
  BusyHost host;
  ASSERT_TRUE(host.Build());
  support::TmuxTerminal terminal;
  ASSERT_TRUE(host.StartDovetal(terminal));
  support::SendKeys(terminal, {"M-d"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*D)"));
  const std::string topRow = support::PaneRow(terminal, 1);
  // Each try for the exclusive lock lasts 3 seconds, then the retry pauses:
  // 8 seconds give two retries.
  std::vector<pid_t> holder = {host.StartNode(2, "holder", 8000)};
  for (int wait = 0; wait < 200 && !Exists(host.home + "locked"); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Exists(host.home + "locked")) << host.NodeOutput(2);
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

}  // namespace

// One Dovetal per host also between machines: a Dovetal on machine B is
// refused, with the pid and machine name of the one machine A runs, for as
// long as that one works on the host both machines share; once it has ended
// machine B's start gets the host.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/demo_host.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"
#include "support/two_machines.h"

namespace {

constexpr int kHostInUseExitCode = 75;
constexpr int kVolumeWaitMs = 60000;

std::string MachineName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

TEST(OneDovetalOnTwoMachines, DovetalOnMachineBIsRefusedWhileOneRunsOnMachineA) {
  const std::string missing = support::TwoMachinesMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  const std::string hostDir = "one-dovetal." + std::to_string(getpid()) + "/";
  const std::string onA = support::MachineDir('A') + hostDir, onB = support::MachineDir('B') + hostDir;
  ASSERT_TRUE(e2e_test::MakeDemoHost(onA));
  support::TempDir work;
  support::TmuxOptions options;
  options.columns = 300;  // the refusal unwrapped
  options.environment = {{"DOVETAL_LOG", work.path}};

  support::TmuxTerminal first;
  ASSERT_TRUE(support::StartInTmux(first, {DOVETAL_BINARY, onA}, work.path, options));
  ASSERT_TRUE(support::WaitForText(first, " 1. ", kVolumeWaitMs)) << support::CapturePane(first);
  const int firstPid = support::ProgramPid(first);

  {
    support::TmuxTerminal second;
    ASSERT_TRUE(support::StartInTmux(second, {DOVETAL_BINARY, onB}, work.path, options));
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(second, exitCode, kVolumeWaitMs)) << support::CapturePane(second);
    EXPECT_EQ(exitCode, kHostInUseExitCode);
    const std::string screen = support::CapturePane(second);
    EXPECT_NE(screen.find("Another Dovetal is working on the host in " + onB + " (process " +
                          std::to_string(firstPid) + " on machine " + MachineName() + ")."),
              std::string::npos)
        << screen;
  }

  support::SendKeys(first, {"Escape"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(first, exitCode, kVolumeWaitMs));
  EXPECT_EQ(exitCode, 0);
  support::TmuxTerminal next;
  ASSERT_TRUE(support::StartInTmux(next, {DOVETAL_BINARY, onB}, work.path, options));
  EXPECT_TRUE(support::WaitForText(next, " 1. ", kVolumeWaitMs)) << support::CapturePane(next);
  support::SendKeys(next, {"Escape"});
  EXPECT_TRUE(support::WaitForExit(next, exitCode, kVolumeWaitMs));
  std::error_code ignored;
  std::filesystem::remove_all(onA, ignored);
}

}  // namespace

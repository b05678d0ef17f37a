// The start-up's lock on the host: refused starts print why on the normal
// terminal and end with their own exit code before the host is looked at;
// a run that ends lets the host go for the next one in the same process.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/host_lock.h"
#include "app/shell.h"
#include "platform/instance_lock.h"
#include "shell_fixture.h"
#include "support/host_fixture.h"

namespace {

using app_test::ShellTest;

struct HostLockTest : ShellTest {
  std::string home;
  void SetUp() override {
    ShellTest::SetUp();
    home = work.path + "host/";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    support::WriteHostHome(home, {"Uploads", "Games"});
  }
  int Run() {
    return app_test::RunShellOn(home);
  }
};

std::string MachineName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

TEST_F(HostLockTest, ARefusedStartSaysWhyOnTheTerminalAndReadsNothingOfTheHost) {
  // Were the host read, MAKEWILD.DAT's absence would be a fatal report.
  std::remove((home + "MAKEWILD.DAT").c_str());
  platform::InstanceLock other = platform::TakeInstanceLock(home);
  ASSERT_EQ(other.outcome, platform::InstanceLockOutcome::kHeld);
  EXPECT_EQ(Run(), app::kHostInUseExitCode);
  EXPECT_EQ(console, "Another Dovetal is working on the host in " + home + " (process " + std::to_string(getpid()) +
                         " on machine " + MachineName() + ").\n"
                         "Only one Dovetal works on a host at a time. Start it again once the other has ended.\n"
                         "Nothing was read or written.\n");
  EXPECT_EQ(ui::OpenWindowCount(), 0);
  platform::ReleaseInstanceLock(other);

  console.clear();
  ASSERT_EQ(unlink((home + "DOVETAL.LCK").c_str()), 0);
  ASSERT_EQ(symlink((home + "MAKEWILD.DAT").c_str(), (home + "DOVETAL.LCK").c_str()), 0);
  EXPECT_EQ(Run(), app::kHostInUseExitCode);
  EXPECT_EQ(console, "Dovetal cannot lock the host in " + home + ": " + home +
                         "DOVETAL.LCK is not a regular file.\n"
                         "Remove it by hand; the next start makes a new one.\n"
                         "Nothing was read or written.\n");
  EXPECT_FALSE(support::PathExists(home + "MAKEWILD.DAT"));
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

TEST_F(HostLockTest, ARunThatEndsLetsTheHostGoForTheNext) {
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    console.clear();
    keys.keys = {ui::kKeyEscape};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(console, "Thanks for using Dovetal v1.07!\n");
  }
  EXPECT_EQ(platform::TakeInstanceLock(home).outcome, platform::InstanceLockOutcome::kHeld);
}

}  // namespace

#include <gtest/gtest.h>

#include "app/shell.h"
#include "platform/free_memory.h"
#include "shell_fixture.h"
#include "support/host_fixture.h"

namespace {

using apptest::ShellTest;

// Too small a heap for the engine's eight page frames: one console line
// without a full stop, exit code 0, nothing logged.
TEST_F(ShellTest, NoMemoryForThePageStackIsOneConsoleLine) {
  support::TempDir home;
  support::WriteHostHome(home.path, {"Uploads", "Games"});
  platform::SetNotionalHeap(4096);
  char program[] = "dovetal";
  char* argv[] = {program, home.path.data(), nullptr};
  int exitCode = app::RunShell(2, argv);
  platform::SetNotionalHeap(std::nullopt);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(console, "Insufficient memory for pagestack 10000\n");
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

}  // namespace

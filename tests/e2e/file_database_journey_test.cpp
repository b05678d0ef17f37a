// The demo host's file database through F10: the operator deletes the first
// area (every other area moves down by one) and clears the second; after
// "Process is complete!" the database check finds ALLFILES sound.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "host/host_records.h"
#include "platform/little_endian.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

using support::ReadFileBytes;

int RunCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int32_t FileCount(const std::string& home) {
  std::vector<uint8_t> nodeinfo = ReadFileBytes(home + "NODEINFO.DAT");
  return platform::ReadI32(nodeinfo.data() + host::kNodeinfoFileCountOffset);
}

TEST(FileDatabaseJourney, TheDemoHostsRecordsAreRenumberedAndTheDatabaseStaysSound) {
  support::TempDir parent;
  support::TempDir work;
  const std::string home = parent.path + "host/";
  ASSERT_EQ(RunCommand(std::string(DOVETAL_DEMO_HOST_BINARY) + " " + home + " >/dev/null"), 0);
  const std::string check = std::string(DOVETAL_CHECK_BINARY) + " --allfiles " + home + "ALLFILES";
  ASSERT_EQ(RunCommand(check + " >/dev/null"), 0);
  const std::vector<uint8_t> dataBefore = ReadFileBytes(home + "ALLFILES.DAT");
  const int32_t countBefore = FileCount(home);
  ASSERT_GT(countBefore, 1000);

  support::TmuxTerminal terminal;
  ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home}, work.path));
  ASSERT_TRUE(support::WaitForText(terminal, " 1. "));
  support::SendKeys(terminal, {"M-d"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*D)"));
  support::SendKeys(terminal, {"Right", "M-c"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*C)"));
  support::SendKeys(terminal, {"F10"});
  ASSERT_TRUE(support::WaitForText(terminal, "Process is complete!", 60000)) << support::CapturePane(terminal);
  support::SendKeys(terminal, {"Space"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);

  EXPECT_EQ(RunCommand(check), 0);
  EXPECT_NE(ReadFileBytes(home + "ALLFILES.DAT"), dataBefore);
  // Every record from "!.!" on is visited, removed ones included.
  EXPECT_GT(FileCount(home), 1000);
  EXPECT_LE(FileCount(home), countBefore);
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

}  // namespace

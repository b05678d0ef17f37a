// The demo host's file database through F10: the operator deletes the first
// area (every other area moves down by one) and clears old area 3; the
// preview (F2) counts their file records, the closing lines say as many were
// removed, and after "Process is complete!" the database check finds
// ALLFILES sound. The same host in journal mode deletes area 57 of its 60.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "e2e/demo_host.h"
#include "host/host_records.h"
#include "platform/little_endian.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

using support::ReadFileBytes;

// The file records the preview shows for the area with this old number that
// F10 will reach: its row reads old number, new number (or -), name and
// count inside the frame; a line under it may say how many of them F10
// never reaches.
long PreviewCount(const std::string& screen, int oldNumber) {
  std::istringstream lines(screen);
  const std::regex row("\u2502\\s+" + std::to_string(oldNumber) + "\\s+(-|\\d+)  .+?\\s(\\d+)\\s+\u2502");
  const std::regex unreached("\u2502\\s+\\((\\d+) sort before \"!\\.!\": F10 never reaches them\\)");
  std::smatch found;
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, found, row)) continue;
    long count = std::stol(found[2]);
    if (std::getline(lines, line) && std::regex_search(line, found, unreached)) count -= std::stol(found[1]);
    return count;
  }
  return -1;
}

int32_t FileCount(const std::string& home) {
  std::vector<uint8_t> nodeinfo = ReadFileBytes(home + "NODEINFO.DAT");
  return platform::ReadI32(nodeinfo.data() + host::kNodeinfoFileCountOffset);
}

// The program on the host, its action log in the working directory rather
// than beside the program in the build tree.
bool StartOnHost(support::TmuxTerminal& terminal, const std::string& home, const std::string& work) {
  support::TmuxOptions options;
  options.environment = {{"DOVETAL_LOG", work}};
  return support::StartInTmux(terminal, {DOVETAL_BINARY, home}, work, options);
}

TEST(FileDatabaseJourney, TheDemoHostsRecordsAreRenumberedAndTheDatabaseStaysSound) {
  support::TempDir parent;
  support::TempDir work;
  const std::string home = parent.path + "host/";
  ASSERT_TRUE(e2e_test::MakeDemoHost(home));
  ASSERT_EQ(e2e_test::CheckFileDatabase(home).exitCode, 0);
  const std::vector<uint8_t> dataBefore = ReadFileBytes(home + "ALLFILES.DAT");
  const int32_t countBefore = FileCount(home);
  ASSERT_GT(countBefore, 1000);

  support::TmuxTerminal terminal;
  ASSERT_TRUE(StartOnHost(terminal, home, work.path));
  ASSERT_TRUE(support::WaitForText(terminal, " 1. "));
  support::SendKeys(terminal, {"M-d"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*D)"));
  support::SendKeys(terminal, {"Right", "M-c"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*C)"));
  support::SendKeys(terminal, {"F2"});
  ASSERT_TRUE(support::WaitForText(terminal, "File records"));
  const std::string preview = support::CapturePane(terminal);
  // Alt-D moved the highlight on: the area cleared is old area 3.
  const long deleted = PreviewCount(preview, 1), cleared = PreviewCount(preview, 3);
  EXPECT_GT(deleted, 0) << preview;
  EXPECT_GT(cleared, 0) << preview;
  support::SendKeys(terminal, {"Escape", "F10"});
  ASSERT_TRUE(support::WaitForText(terminal, "Process is complete!", 60000)) << support::CapturePane(terminal);
  support::SendKeys(terminal, {"Space"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);
  const std::string closing = support::CapturePane(terminal);
  EXPECT_NE(closing.find("File records: " + std::to_string(deleted + cleared) + " removed, "), std::string::npos)
      << closing;
  EXPECT_NE(closing.find("Action log: " + work.path + "DOVETAL.LOG"), std::string::npos) << closing;

  const support::ProgramRun checked = e2e_test::CheckFileDatabase(home);
  EXPECT_EQ(checked.exitCode, 0) << checked.out;
  EXPECT_NE(ReadFileBytes(home + "ALLFILES.DAT"), dataBefore);
  // Every record from "!.!" on is visited, removed ones included.
  EXPECT_GT(FileCount(home), 1000);
  EXPECT_LE(FileCount(home), countBefore);
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

// Byte 381 of MAKEWILD.DAT at 2 opens ALLFILES in journal mode: each of the
// pass's changes is journaled in ALLFILES.DIA, which is back to its one byte
// after each one.
TEST(FileDatabaseJourney, InJournalModeEveryChangeLeavesTheJournalEmpty) {
  support::TempDir parent;
  support::TempDir work;
  const std::string home = parent.path + "host/";
  ASSERT_TRUE(e2e_test::MakeDemoHost(home));
  std::vector<uint8_t> makewild = ReadFileBytes(home + "MAKEWILD.DAT");
  makewild[host::kMakewildJournalModeOffset] = 2;
  support::WriteFileBytes(home + "MAKEWILD.DAT", makewild);
  const std::vector<uint8_t> dataBefore = ReadFileBytes(home + "ALLFILES.DAT");
  const int32_t countBefore = FileCount(home);

  support::TmuxTerminal terminal;
  ASSERT_TRUE(StartOnHost(terminal, home, work.path));
  ASSERT_TRUE(support::WaitForText(terminal, " 1. "));
  support::SendKeys(terminal, {"End", "Left", "Left", "Left", "M-d"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*D)"));
  support::SendKeys(terminal, {"F10"});
  ASSERT_TRUE(support::WaitForText(terminal, "Process is complete!", 60000)) << support::CapturePane(terminal);
  support::SendKeys(terminal, {"Space"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);

  EXPECT_EQ(ReadFileBytes(home + "ALLFILES.DIA").size(), 1u);
  const support::ProgramRun checked = e2e_test::CheckFileDatabase(home);
  EXPECT_EQ(checked.exitCode, 0) << checked.out;
  EXPECT_NE(ReadFileBytes(home + "ALLFILES.DAT"), dataBefore);
  EXPECT_LT(FileCount(home), countBefore);
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

}  // namespace

// SIGTERM while a large host is being processed: the run goes on to its end,
// every host file is in the new numbering, and only then does the program end
// by the signal.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "host/conference_record.h"
#include "host/host_records.h"
#include "host/security_level_record.h"
#include "platform/little_endian.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

using support::ReadFileBytes;
using support::RecordOf;

// Large enough that the run takes a good part of a second in every build:
// each conference and level lists every area, so every remapped set walks
// the whole area table and shows each area it keeps.
constexpr int kAreas = 1000;
constexpr int kConferences = 3000;
constexpr int kLevels = 3000;

std::vector<int> Numbers(int first, int last) {
  std::vector<int> numbers(static_cast<size_t>(last - first + 1));
  std::iota(numbers.begin(), numbers.end(), first);
  return numbers;
}

// The host, and the copy of the program that runs on it (DOVETAL.LOG goes
// beside the program).
struct LargeHost {
  support::TempDir home, work, programDir;
  std::string program = programDir.path + "dovetal";
  std::vector<uint8_t> fileAreas;

  LargeHost() {
    std::filesystem::copy_file(DOVETAL_BINARY, program);
    std::vector<std::string> names;
    for (int area = 1; area <= kAreas; ++area) names.push_back("Area " + std::to_string(area));
    support::WriteHostHome(home.path, names);
    const std::vector<int> everyArea = Numbers(1, kAreas);
    std::vector<std::vector<uint8_t>> conferences, levels;
    for (int n = 1; n <= kConferences; ++n) conferences.push_back(support::ConferenceRecord("Conference", n, everyArea));
    for (int n = 1; n <= kLevels; ++n) levels.push_back(support::SecurityLevelRecord("Level", n, everyArea, everyArea));
    support::WriteFileBytes(home.path + "CONFDESC.DAT", support::JoinRecords(conferences));
    support::WriteFileBytes(home.path + "SECLEVEL.DAT", support::JoinRecords(levels));
    fileAreas = ReadFileBytes(home.path + "FILEAREA.DAT");
  }

  // Starts the program, deletes area 1 (every other area moves down by one)
  // and presses F10; returns the program's process id once processing shows.
  int StartProcessing(support::TmuxTerminal& terminal) {
    if (!support::StartInTmux(terminal, {program, home.path}, work.path)) return 0;
    if (!support::WaitForText(terminal, "Area 1")) return 0;
    support::SendKeys(terminal, {"M-d"});
    if (!support::WaitForText(terminal, "(*D)")) return 0;
    support::SendKeys(terminal, {"F10"});
    // The host has no ALLFILES yet: processing makes it, once asked.
    if (!support::WaitForText(terminal, "Create Request")) return 0;
    support::SendKeys(terminal, {"y"});
    if (!support::WaitForText(terminal, "Standby....Processing Changes!")) return 0;
    return support::ProgramPid(terminal);
  }

  void ExpectNewNumbering() {
    EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DAT"),
              std::vector<uint8_t>(fileAreas.begin() + host::kFileAreaRecordSize, fileAreas.end()));
    EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DVT"), fileAreas);
    const std::vector<int> movedDown = Numbers(1, kAreas - 1);
    const std::vector<uint8_t> conferences = ReadFileBytes(home.path + "CONFDESC.DAT");
    const std::vector<uint8_t> levels = ReadFileBytes(home.path + "SECLEVEL.DAT");
    ASSERT_EQ(conferences.size(), kConferences * host::kConferenceRecordSize);
    ASSERT_EQ(levels.size(), kLevels * host::kSecurityLevelRecordSize);
    for (size_t n = 1; n <= kConferences; ++n)
      ASSERT_EQ(support::AreasInSet(RecordOf(conferences, host::kConferenceRecordSize, n), host::kConferenceAccessOffset),
                movedDown)
          << "conference " << n;
    for (size_t n = 1; n <= kLevels; ++n) {
      const std::vector<uint8_t> level = RecordOf(levels, host::kSecurityLevelRecordSize, n);
      ASSERT_EQ(support::AreasInSet(level, host::kSecurityLevelDownloadOffset), movedDown) << "level " << n;
      ASSERT_EQ(support::AreasInSet(level, host::kSecurityLevelUploadOffset), movedDown) << "level " << n;
    }
    uint16_t areaCount = 0;
    platform::ReadU16At(ReadFileBytes(home.path + "MAKEWILD.DAT"), host::kMakewildAreaCountOffset, areaCount);
    EXPECT_EQ(areaCount, kAreas - 1);
    const std::vector<uint8_t> log = ReadFileBytes(programDir.path + "DOVETAL.LOG");
    const std::string lastChange = "  -  New Area: 999  |  Old Area: 1000\r\n";
    ASSERT_GE(log.size(), lastChange.size());
    EXPECT_EQ(std::string(log.end() - static_cast<std::ptrdiff_t>(lastChange.size()), log.end()), lastChange);
  }
};

// Running, as opposed to ended (a process nobody has reaped yet is ended).
bool Running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  return stat >> pidField >> name >> state && state != "Z" && state != "X";
}

TEST(SignalDuringProcessing, SigtermWaitsUntilEveryHostFileIsInTheNewNumbering) {
  LargeHost host;
  support::TmuxTerminal terminal;
  const int pid = host.StartProcessing(terminal);
  ASSERT_GT(pid, 0) << support::CapturePane(terminal);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_TRUE(support::WaitForText(terminal, "SIGTERM received: ending once they are done.", 60000))
      << support::CapturePane(terminal);

  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode, 120000));
  EXPECT_EQ(exitCode, 128 + SIGTERM);
  EXPECT_NE(support::CapturePane(terminal).find("Dovetal ended by SIGTERM, which came while the changes were processed."),
            std::string::npos)
      << support::CapturePane(terminal);
  host.ExpectNewNumbering();
}

// The terminal goes away (its tmux server is killed) while processing runs:
// the run finishes without a screen to draw on, then the program ends.
TEST(SignalDuringProcessing, AHangUpFinishesTheRunWithoutTheScreen) {
  LargeHost host;
  support::TmuxTerminal terminal;
  const int pid = host.StartProcessing(terminal);
  ASSERT_GT(pid, 0) << support::CapturePane(terminal);
  support::KillTmux(terminal);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (Running(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(Running(pid)) << "still running after its terminal hung up";
  host.ExpectNewNumbering();
}

}  // namespace

// SIGTERM while a large host is being processed: the run goes on to its end,
// every host file is in the new numbering, and only then does the program end
// by the signal.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>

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

TEST(SignalDuringProcessing, SigtermWaitsUntilEveryHostFileIsInTheNewNumbering) {
  support::TempDir home, work, programDir;
  const std::string program = programDir.path + "dovetal";  // DOVETAL.LOG goes beside it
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
  const std::vector<uint8_t> fileAreas = ReadFileBytes(home.path + "FILEAREA.DAT");

  support::TmuxTerminal terminal;
  ASSERT_TRUE(support::StartInTmux(terminal, {program, home.path}, work.path));
  ASSERT_TRUE(support::WaitForText(terminal, "Area 1"));
  support::SendKeys(terminal, {"M-d"});  // area 1 goes: every other area moves down by one
  ASSERT_TRUE(support::WaitForText(terminal, "(*D)"));
  support::SendKeys(terminal, {"F10"});
  ASSERT_TRUE(support::WaitForText(terminal, "Standby....Processing Changes!"));
  const int pid = support::ProgramPid(terminal);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_TRUE(support::WaitForText(terminal, "SIGTERM received: ending once they are done.", 60000))
      << support::CapturePane(terminal);

  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode, 120000));
  EXPECT_EQ(exitCode, 128 + SIGTERM);
  EXPECT_NE(support::CapturePane(terminal).find("Dovetal ended by SIGTERM, which came while the changes were processed."),
            std::string::npos)
      << support::CapturePane(terminal);

  EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DAT"),
            std::vector<uint8_t>(fileAreas.begin() + host::kFileAreaRecordSize, fileAreas.end()));
  EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DVT"), fileAreas);
  const std::vector<int> movedDown = Numbers(1, kAreas - 1);
  const std::vector<uint8_t> newConferences = ReadFileBytes(home.path + "CONFDESC.DAT");
  const std::vector<uint8_t> newLevels = ReadFileBytes(home.path + "SECLEVEL.DAT");
  ASSERT_EQ(newConferences.size(), kConferences * host::kConferenceRecordSize);
  ASSERT_EQ(newLevels.size(), kLevels * host::kSecurityLevelRecordSize);
  for (size_t n = 1; n <= kConferences; ++n)
    ASSERT_EQ(support::AreasInSet(RecordOf(newConferences, host::kConferenceRecordSize, n), host::kConferenceAccessOffset),
              movedDown)
        << "conference " << n;
  for (size_t n = 1; n <= kLevels; ++n) {
    const std::vector<uint8_t> level = RecordOf(newLevels, host::kSecurityLevelRecordSize, n);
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

}  // namespace

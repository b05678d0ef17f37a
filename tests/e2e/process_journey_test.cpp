// The operator moves, deletes and clears areas, presses F10 and waits for
// "Process is complete!"; every host file the run writes is then checked
// byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "host/conference_record.h"
#include "host/host_records.h"
#include "host/program_identity.h"
#include "host/security_level_record.h"
#include "platform/little_endian.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

using support::JoinRecords;
using support::PathExists;
using support::ReadFileBytes;
using support::RecordOf;

// Takes the record by value, so the caller's bytes stay as read and the patched copy is returned.
// Calls can be nested to patch two sets of one record. The packed set must fit between the offset
// and the record's end, which is not checked here.
std::vector<uint8_t> WithSet(std::vector<uint8_t> record, size_t offset, const std::vector<int>& areas) {
  std::vector<uint8_t> set = support::AreaSetBytes(areas);
  std::copy(set.begin(), set.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
  return record;
}

// Splits at CR LF and drops the terminators. Empty input gives no lines, and a final CR LF adds no
// empty one, because the loop ends once start reaches the size. A bare LF stays inside its line,
// where a comparison will show it.
std::vector<std::string> LinesOf(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string text(bytes.begin(), bytes.end());
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // The marker makes a last line without its CR LF differ from the expected text instead of
      // passing as a whole line.
      lines.push_back("<unterminated> " + text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(ProcessJourney, MovedDeletedAndClearedAreasReachEveryHostFile) {
  support::TempDir home;
  support::TempDir programDir;  // DOVETAL.LOG goes beside the executable
  support::TempDir work;
  const std::string program = programDir.path + "dovetal";
  std::filesystem::copy_file(DOVETAL_BINARY, program);

  support::WriteHostHome(home.path, {"Uploads", "Games", "Old files", "Utilities", "Text files"});
  support::WriteFileBytes(home.path + "CONFDESC.DAT", JoinRecords({support::ConferenceRecord("Main", 1, {2, 3, 4, 5}),
                                                                   support::ConferenceRecord("Guests", 2, {1})}));
  support::WriteFileBytes(home.path + "SECLEVEL.DAT",
                          JoinRecords({support::SecurityLevelRecord("New caller", 1, {1, 5}, {2, 3}),
                                       support::SecurityLevelRecord("Sysop", 2, {1, 2, 3, 4, 5}, {})}));
  const std::vector<uint8_t> fileAreas = ReadFileBytes(home.path + "FILEAREA.DAT");
  const std::vector<uint8_t> conferences = ReadFileBytes(home.path + "CONFDESC.DAT");
  const std::vector<uint8_t> levels = ReadFileBytes(home.path + "SECLEVEL.DAT");
  const std::vector<uint8_t> makewild = ReadFileBytes(home.path + "MAKEWILD.DAT");
  const std::vector<uint8_t> nodeinfo = ReadFileBytes(home.path + "NODEINFO.DAT");

  support::TmuxTerminal terminal;
  ASSERT_TRUE(support::StartInTmux(terminal, {program, home.path}, work.path));
  ASSERT_TRUE(support::WaitForText(terminal, "Text files"));
  // Tag area 5 and insert it before area 2: 1 5 2 3 4. Then delete area 3
  // (item 4) and clear area 4 (item 5).
  support::SendKeys(terminal, {"End", "Space"});
  ASSERT_TRUE(support::WaitForText(terminal, "( 1)"));
  support::SendKeys(terminal, {"Right", "M-i"});
  ASSERT_TRUE(support::WaitForText(terminal, "2. Text files"));
  support::SendKeys(terminal, {"Right", "Right", "M-d"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*D)"));
  support::SendKeys(terminal, {"M-c"});
  ASSERT_TRUE(support::WaitForText(terminal, "(*C)"));
  // The host has no ALLFILES: F10 asks, naming the directory, before the
  // empty database is made.
  support::SendKeys(terminal, {"F10"});
  ASSERT_TRUE(support::WaitForText(terminal, "Create an empty file database there (Y/N) [N]"))
      << support::CapturePane(terminal);
  EXPECT_NE(support::CapturePane(terminal).find(home.path), std::string::npos) << support::CapturePane(terminal);
  EXPECT_FALSE(PathExists(home.path + "ALLFILES.DAT"));
  support::SendKeys(terminal, {"y"});
  ASSERT_TRUE(support::WaitForText(terminal, "Process is complete!")) << support::CapturePane(terminal);
  support::SendKeys(terminal, {"Space"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(support::WaitForText(terminal, "Thanks for using Dovetal v1.07!", 2000));

  // FILEAREA.DAT: old records 1, 5, 2 and 4 (cleared); the old file is the backup.
  std::vector<uint8_t> cleared = RecordOf(fileAreas, host::kFileAreaRecordSize, 4);
  const std::string_view clearedName = "Cleared by Dovetal v1.07";
  cleared[0] = static_cast<uint8_t>(clearedName.size());
  std::copy(clearedName.begin(), clearedName.end(), cleared.begin() + 1);
  EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DAT"),
            JoinRecords({RecordOf(fileAreas, host::kFileAreaRecordSize, 1), RecordOf(fileAreas, host::kFileAreaRecordSize, 5),
                         RecordOf(fileAreas, host::kFileAreaRecordSize, 2), cleared}));
  EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DVT"), fileAreas);

  // Access: 5 -> 2, 2 -> 3, 3 deleted, 4 cleared.
  const size_t access = host::kConferenceAccessOffset;
  EXPECT_EQ(ReadFileBytes(home.path + "CONFDESC.DAT"),
            JoinRecords({WithSet(RecordOf(conferences, host::kConferenceRecordSize, 1), access, {2, 3}),
                         RecordOf(conferences, host::kConferenceRecordSize, 2)}));
  EXPECT_EQ(ReadFileBytes(home.path + "CONFDESC.DVT"), conferences);
  const size_t download = host::kSecurityLevelDownloadOffset, upload = host::kSecurityLevelUploadOffset;
  EXPECT_EQ(ReadFileBytes(home.path + "SECLEVEL.DAT"),
            JoinRecords({WithSet(WithSet(RecordOf(levels, host::kSecurityLevelRecordSize, 1), download, {1, 2}), upload, {3}),
                         WithSet(RecordOf(levels, host::kSecurityLevelRecordSize, 2), download, {1, 2, 3})}));
  EXPECT_FALSE(PathExists(home.path + "SECLEVEL.DVT"));

  // Counts: four areas remain; the new, empty file database holds no records.
  EXPECT_EQ(ReadFileBytes(home.path + "ALLFILES.DAT").size(), 297u);
  std::vector<uint8_t> newMakewild = makewild;
  platform::WriteU16(newMakewild.data() + host::kMakewildAreaCountOffset, 4);
  EXPECT_EQ(ReadFileBytes(home.path + "MAKEWILD.DAT"), newMakewild);
  EXPECT_EQ(ReadFileBytes(home.path + "NODEINFO.DAT"), nodeinfo);
  EXPECT_FALSE(PathExists(home.path + "FILEAREA.$$$"));
  EXPECT_FALSE(PathExists(home.path + "CONFDESC.$$$"));
  EXPECT_FALSE(PathExists(work.path + "DOVETAL.ERR"));

  std::vector<std::string> log = LinesOf(ReadFileBytes(programDir.path + "DOVETAL.LOG"));
  ASSERT_EQ(log.size(), 18u);
  EXPECT_EQ(log[0], std::string(78, '-'));
  EXPECT_EQ(log[1], "Dovetal v1.07, " + std::string(host::kCopyrightNotice));
  EXPECT_TRUE(std::regex_match(log[2], std::regex(R"(Date: \d\d/\d\d/\d{4})"))) << log[2];
  EXPECT_TRUE(std::regex_match(log[3], std::regex(R"(Started: \d\d:\d\d:\d\d [ap]m   Finished: \d\d:\d\d:\d\d [ap]m)")))
      << log[3];
  const std::vector<std::string> sections = {
      "", "Deletions:", "", "File Area: 3   DELETED!",
      "", "Clearings:", "", " File Area: 5  CLEARED!", "  -  New Area: 5    |  Old Area: 4",
      "", "Changes:", "", "  -  New Area: 2    |  Old Area: 5", "  -  New Area: 3    |  Old Area: 2",
  };
  EXPECT_EQ(std::vector<std::string>(log.begin() + 4, log.end()), sections);
}

}  // namespace

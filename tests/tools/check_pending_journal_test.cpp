// dovetal-check on a database whose DIA file holds a journal: it says so,
// checks a copy on which the journal is played back, and leaves the files
// themselves as they are. A file of the database that is not a regular file
// is named.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <string>

#include "isam/engine.h"
#include "platform/little_endian.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using namespace isam;

constexpr int64_t kPageLength = 62 * 17 + 6;  // key length 8

struct CheckRun {
  int exitCode;
  std::string output;
};

CheckRun RunCheck(const std::string& base) {
  const support::ProgramRun run = support::RunProgram({DOVETAL_CHECK_BINARY, base}, ".", {}, 60000);
  return {run.exitCode, run.out + run.err};
}

class CheckPendingJournalTest : public ::testing::Test {
 protected:
  // One key; its root leaf, page 1, holds 40 entries.
  void SetUp() override {
    IsamInit(0, 0x40000000, 0);
    KeySpec keys[10] = {{8, 0}};
    IsamCreate(base(), 32, 1, keys);
    IsamFile* file = nullptr;
    IsamOpen(file, base(), false, false, false, false);
    for (int number = 1; number <= 40; ++number) IndexAdd(file, 1, number, "K" + std::to_string(100 + number));
    IsamClose(file);
    ASSERT_TRUE(IsamStatus.ok);
    IsamExit();
  }
  std::string base() const { return dir.path + "DB"; }
  std::vector<uint8_t> Bytes(const char* name) const { return support::ReadFileBytes(dir.path + name); }
  // The check of the database with `dia` as its DIA file: it ends with
  // `exitCode`, says `said`, and leaves the DIA file as it was.
  void ExpectCheckOfDia(const std::vector<uint8_t>& dia, int exitCode, const std::string& said) {
    support::WriteFileBytes(dir.path + "DB.DIA", dia);
    CheckRun run = RunCheck(base());
    EXPECT_EQ(run.exitCode, exitCode) << run.output;
    EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
    EXPECT_EQ(Bytes("DB.DIA"), dia);
  }
  support::TempDir dir;
};

// The journal holds page 1 as it is; the index file's page 1 is then
// damaged, which the playback mends.
TEST_F(CheckPendingJournalTest, ChecksTheDatabaseAsThePlaybackWillLeaveIt) {
  std::vector<uint8_t> index = Bytes("DB.IX");
  uint16_t count = platform::ReadU16(&index[kPageLength]);
  // The placeholder, the page record's count, key 1 and a word of no meaning,
  // the items, page 1 and leftmost child 0.
  std::vector<uint8_t> journal(1 + 6 + count * 17 + 8, 0);
  journal[1] = static_cast<uint8_t>(count);
  journal[3] = 1;
  std::copy(index.begin() + kPageLength + 6, index.begin() + kPageLength + 6 + count * 17, journal.begin() + 7);
  journal[journal.size() - 8] = 1;
  support::WriteFileBytes(dir.path + "DB.DIA", journal);
  index[kPageLength] = 70;  // an item count no page can hold
  support::WriteFileBytes(dir.path + "DB.IX", index);

  CheckRun run = RunCheck(base());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("DB.DIA holds a journal of " + std::to_string(journal.size() - 1) + " bytes"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("sound"), std::string::npos) << run.output;
  EXPECT_EQ(Bytes("DB.IX"), index);
  EXPECT_EQ(Bytes("DB.DIA"), journal);

  std::remove((dir.path + "DB.DIA").c_str());  // without the journal the damage shows
  EXPECT_EQ(RunCheck(base()).exitCode, 1);
}

TEST_F(CheckPendingJournalTest, SaysWhenTheJournalCannotBePlayedBack) {
  const std::vector<uint8_t> journal = {0, 0xE7, 0x03};  // type 999
  ExpectCheckOfDia(journal, 2, "a journal that cannot be played back (status 10180)");
}

// What a networked host's nodes leave in the DIA file.
TEST_F(CheckPendingJournalTest, ChecksADatabaseWithTheDialogAreaOfSharedUse) {
  std::vector<uint8_t> dialogArea = {0, 0xD0, 0x07};
  dialogArea.resize(254, 0);
  ExpectCheckOfDia(dialogArea, 0, "dialog area of shared use");
}

// A named pipe or a link to a device in place of one of the database's files:
// the check neither waits in the open nor reads without end, and says which
// file it is and what is there.
TEST_F(CheckPendingJournalTest, AFileThatIsNotARegularFileIsNamed) {
  const struct {
    const char* name;
    const char* device;  // the link's target; nullptr for a named pipe
    const char* shown;
  } cases[] = {
      {"DB.DAT", nullptr, "DB.DAT is not a regular file but a named pipe"},
      {"DB.IX", "/dev/zero", "DB.IX is not a regular file but a symbolic link to /dev/zero, which is a character device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path + c.name, aside = path + ".aside";
    ASSERT_EQ(std::rename(path.c_str(), aside.c_str()), 0);
    if (c.device) {
      ASSERT_EQ(symlink(c.device, path.c_str()), 0);
    } else {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    const CheckRun run = RunCheck(base());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("cannot open " + base() + ": " + dir.path + c.shown), std::string::npos) << run.output;
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_EQ(std::rename(aside.c_str(), path.c_str()), 0);
  }
}

}  // namespace

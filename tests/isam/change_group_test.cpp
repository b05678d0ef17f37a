// Change groups in journal mode: the data file's records a group writes
// stay in memory until its end, and the group's own reads see them; a group
// that is kept reaches the disk whole, one that is played back leaves every
// file as the group found it.
#include "isam/records/change_group.h"
#include "journal_fixture.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int32_t kThird = 5;

class ChangeGroupTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    CreateJournalDatabase();
    AddVarRecords({10, 60, 100});  // records 1, 2 (continued in 3 and 4) and 5 (in 6 to 8)
    OpenJournal();
  }

  std::vector<uint8_t> Get(int32_t number) {
    std::vector<uint8_t> bytes(500);
    uint16_t length = static_cast<uint16_t>(bytes.size());
    VarRecordGet(file, number, bytes.data(), length);
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    bytes.resize(length);
    return bytes;
  }

  void Put(int32_t number, const std::vector<uint8_t>& bytes) {
    VarRecordPut(file, number, bytes.data(), static_cast<uint16_t>(bytes.size()));
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }

  // In one group: record 1 grows to four sections, record 2 is deleted,
  // key 1 gets an entry, and record 5 shrinks to one section and grows
  // again, each read back.
  void ChangeInGroup(bool keep) {
    const std::vector<uint8_t> before = Bytes("DB.DAT");
    IsamBeginChange(file);
    ASSERT_TRUE(IsamStatus.ok);
    Put(1, grown);
    EXPECT_EQ(Get(1), grown);
    VarRecordDelete(file, 2);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    IndexAdd(file, 1, 1, "GROUPED1");
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    Put(kThird, shrunk);
    EXPECT_EQ(Get(kThird), shrunk);
    Put(kThird, regrown);
    EXPECT_EQ(Get(kThird), regrown);
    EXPECT_EQ(Bytes("DB.DAT"), before) << "the data file was written before the group's end";
    IsamEndChange(file, keep);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    EXPECT_EQ(DiaBytes().size(), 1u);
  }

  const std::vector<uint8_t> grown = std::vector<uint8_t>(90, 'G');
  const std::vector<uint8_t> shrunk = std::vector<uint8_t>(5, 'S');
  const std::vector<uint8_t> regrown = std::vector<uint8_t>(70, 'R');
};

TEST_F(ChangeGroupTest, AKeptGroupReachesTheDiskWhole) {
  ChangeInGroup(true);
  CloseIfOpen();
  OpenJournal();
  EXPECT_EQ(Get(1), grown);
  EXPECT_EQ(Get(kThird), regrown);
  EXPECT_EQ(KeyEntries(file, 1), (std::vector<std::pair<std::string, int32_t>>{{"GROUPED1", 1}}));
  EXPECT_EQ(CheckDatabase(*file), std::vector<std::string>{});
}

TEST_F(ChangeGroupTest, AGroupPlayedBackLeavesEveryFileAsItFoundIt) {
  CloseIfOpen();
  const auto files = SaveFiles();
  OpenJournal();
  ChangeInGroup(false);
  CloseIfOpen();
  auto after = SaveFiles();
  // The slot the group appended to the index file stays, beyond the count
  // of slots the key's header gives: no page of the database.
  after["DB.IX"].resize(files.at("DB.IX").size());
  EXPECT_EQ(after, files);
}

// The group's first change of the data file deletes a record of several
// sections, whose first bytes are journaled before its deletion changes the
// data file's header; an earlier group changed that header. A journal cut
// short behind any of its writes, as the end of the program leaves it,
// plays back to the data file as the group found it.
TEST_F(ChangeGroupTest, AJournalCutShortBehindAnyWritePutsTheDataFileBackAsTheGroupFoundIt) {
  IsamBeginChange(file);
  VarRecordDelete(file, 2);
  IsamEndChange(file, true);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  const auto files = SaveFiles();
  IsamBeginChange(file);
  VarRecordDelete(file, kThird);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  FlushJournal(*file);  // the records held so far to disk, as a page written back early puts them
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  const std::vector<uint8_t> journal = DiaBytes();
  IsamEndChange(file, false);
  CloseIfOpen();
  ASSERT_GT(journal.size(), 1 + 3 * kHeaderRecordSize);
  ASSERT_EQ((journal.size() - 1) % kHeaderRecordSize, 0u) << "the group journaled more than header records";
  for (size_t end = 1 + kHeaderRecordSize; end <= journal.size(); end += kHeaderRecordSize) {
    // A record naming a slot goes out in one write with the ordinary one behind it.
    if (platform::ReadI32(journal.data() + end - 4) != kNoFreeChainValue) continue;
    auto cut = files;
    cut["DB.DIA"].assign(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(end));
    RestoreFiles(cut);
    OpenJournal();
    ASSERT_TRUE(IsamStatus.ok) << "journal cut at byte " << end << ": " << IsamStatus.code;
    CloseIfOpen();
    EXPECT_EQ(Bytes("DB.DAT"), files.at("DB.DAT")) << "journal cut at byte " << end;
  }
}

}  // namespace
}  // namespace isam_test

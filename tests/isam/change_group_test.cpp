// Change groups in journal mode: the data file's records a group writes
// stay in memory until its end, and the group's own reads see them; a group
// that is kept reaches the disk whole, one that is played back leaves every
// file as the group found it.
#include "isam/records/change_group.h"
#include "journal_fixture.h"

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

}  // namespace
}  // namespace isam_test

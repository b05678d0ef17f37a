// What the exclusive lock sees of the other stations: the slots a writer
// filled that are empty again, each a station that has taken a lock since.
#include "multi_user_fixture.h"

namespace isam_test {
namespace {

using namespace isam;

struct OthersCaughtUpTest : MultiUserTest, ::testing::WithParamInterface<bool> {
  IsamFile* writer = nullptr;
  IsamFile* reader = nullptr;
  IsamFile* idle = nullptr;

  void SetUp() override {
    MultiUserTest::SetUp();
    isam::IsamCreate(Name(), 297, 6, kSixKeys);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    writer = OpenStation(1, false, GetParam());
    reader = OpenStation(2, false, GetParam());
    idle = OpenStation(3, false, GetParam());
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    ChangeAndRelease();
  }
  // A change under the writer's lock: every other slot is filled.
  void ChangeAndRelease() {
    IsamLock(writer);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    int32_t number = 0;
    uint8_t record[297] = {};
    RecordAdd(writer, number, record);
    IsamUnlock(writer);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }
  uint16_t CaughtUpAtWritersLock() {
    IsamLock(writer);
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    const uint16_t caughtUp = IsamOtherStationsCaughtUp(writer);
    IsamUnlock(writer);
    return caughtUp;
  }
};

TEST_P(OthersCaughtUpTest, AStationCountsFromItsLockUntilTheNextChangeIsPublished) {
  EXPECT_EQ(CaughtUpAtWritersLock(), 0);
  IsamReadLock(reader);
  IsamUnlock(reader);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(CaughtUpAtWritersLock(), 1) << "the reader's lock emptied its slot";
  ChangeAndRelease();
  EXPECT_EQ(CaughtUpAtWritersLock(), 0) << "the change filled the reader's slot again";
  IsamLock(idle);
  IsamUnlock(idle);
  IsamReadLock(reader);
  IsamUnlock(reader);
  EXPECT_EQ(CaughtUpAtWritersLock(), 2);
  EXPECT_EQ(IsamOtherStationsCaughtUp(reader), 0) << "a station that never held the exclusive lock counts none";
}

// An area cut short behind the writer's own slot is still read as far as it
// goes: the lock is had as before, and the slots that are there count.
TEST_P(OthersCaughtUpTest, AnAreaCutShortCountsTheSlotsThatAreThere) {
  IsamReadLock(reader);
  IsamUnlock(reader);
  std::vector<uint8_t> dia = Bytes("DB.DIA");
  dia.resize(6);  // the head and the slots of stations 0 to 2
  support::WriteFileBytes(Name("DB.DIA"), dia);
  EXPECT_EQ(CaughtUpAtWritersLock(), 1);
  EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
}

INSTANTIATE_TEST_SUITE_P(PlainAndJournalMode, OthersCaughtUpTest, ::testing::Bool());

}  // namespace
}  // namespace isam_test

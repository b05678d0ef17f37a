// Stations sharing a database in one process: the dialog area's bytes, the
// byte ranges each lock holds, what a station re-reads when it takes a lock,
// the lock conflicts and their codes, and the refusals of bad settings.
#include <algorithm>
#include <functional>

#include "isam/calls/dialog_area.h"
#include "multi_user_fixture.h"

namespace isam_test {
namespace {

using namespace isam;

// Frames of the page stack bound to the file's key.
int FramesOf(const IsamFile* file, int keyNumber) {
  int count = 0;
  PageFrame* frame = ringHead;
  for (uint16_t i = 0; i < frameCount; ++i, frame = frame->next)
    if (frame->owner == file && frame->keyNumber == keyNumber) ++count;
  return count;
}

class SharedDatabaseTest : public MultiUserTest {
 protected:
  void SetUp() override {
    MultiUserTest::SetUp();
    CreateSixKeys();
  }
  // Every station's slot back to 0, as when all have caught up.
  void ClearSlots() {
    std::vector<uint8_t> dia = Bytes("DB.DIA");
    std::fill(dia.begin() + 3, dia.end(), 0);
    support::WriteFileBytes(Name("DB.DIA"), dia);
  }
  // A record and its key 2 entry, under the exclusive lock.
  void AddUnderLock(IsamFile* file, const std::string& key2) {
    IsamLock(file);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    int32_t number = 0;
    uint8_t record[297] = {};
    RecordAdd(file, number, record);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    IndexAdd(file, 2, number, key2);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    IsamUnlock(file);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }
};

TEST(NetworkKinds, TheLockingKindsStartWithTwoHundredFiftySlotsAndOthersAreRefused) {
  const std::pair<uint8_t, uint16_t> kinds[] = {{0, 0}, {1, 250}, {2, 250}};
  for (const auto& [kind, slots] : kinds) {
    IsamInit(kind, 0x40000000, 0);
    ASSERT_TRUE(IsamStatus.ok) << int{kind};
    EXPECT_EQ(stations, slots) << int{kind};
    IsamExit();
    EXPECT_TRUE(IsamStatus.ok);
  }
  IsamInit(3, 0x40000000, 0);
  EXPECT_EQ(IsamStatus.code, kNetworkStartFailed);
  EXPECT_FALSE(engineInitialised);
  ResetStatus();
}

TEST_F(SharedDatabaseTest, WithSixKeysTheAreaIs254BytesAndEachLockHoldsItsRange) {
  IsamFile* station1 = OpenStation(1);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  // A new DIA file: every other station is told that everything changed.
  std::vector<uint8_t> dia = Bytes("DB.DIA");
  ASSERT_EQ(dia.size(), 254u);
  EXPECT_EQ(platform::ReadU16(&dia[1]), 2000);
  EXPECT_EQ(dia[3], 0);  // slot 0
  EXPECT_EQ(dia[4], 0);  // station 1's own slot
  EXPECT_TRUE(std::all_of(dia.begin() + 5, dia.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(LockedDiaBytes().empty());

  IsamLock(station1);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_TRUE(IsamIsLocked(station1));
  EXPECT_EQ(LockedDiaBytes(), Range(3, 253));
  IsamReadLock(station1);  // the exclusive lock becomes the own slot
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_FALSE(IsamIsLocked(station1));
  EXPECT_TRUE(IsamIsReadLocked(station1));
  EXPECT_EQ(LockedDiaBytes(), std::vector<int64_t>{4});
  IsamLock(station1);  // and back
  EXPECT_EQ(LockedDiaBytes(), Range(3, 253));
  IsamUnlock(station1);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_TRUE(LockedDiaBytes().empty());
  IsamUnlock(station1);  // holding nothing: nothing to do
  EXPECT_TRUE(IsamStatus.ok);

  // Closing gives up a held lock.
  IsamReadLock(station1);
  IsamClose(station1);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_TRUE(LockedDiaBytes().empty());
}

TEST_F(SharedDatabaseTest, AChangeOfKeyTwoAndTheDataFileAdds85hToEveryOtherSlot) {
  IsamFile* station1 = OpenStation(1);
  IsamFile* station2 = OpenStation(2);
  ASSERT_TRUE(IsamStatus.ok);
  ClearSlots();
  AddUnderLock(station1, "KEY-TWO-001");
  std::vector<uint8_t> dia = Bytes("DB.DIA");
  ASSERT_EQ(dia.size(), 254u);
  EXPECT_EQ(platform::ReadU16(&dia[1]), 2000);
  EXPECT_EQ(dia[3], 0);
  EXPECT_EQ(dia[4], 0);
  EXPECT_TRUE(std::all_of(dia.begin() + 5, dia.end(), [](uint8_t b) { return b == 0x85; }));
  // Written back when the lock went: the data file is no longer marked.
  EXPECT_EQ(Bytes("DB.DAT")[20], 0);
  EXPECT_FALSE(station1->modified);

  // Station 2 learns of the change when it next takes a lock.
  EXPECT_EQ(station2->keys[2].entryCount, 0);
  IsamReadLock(station2);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(station2->keys[2].entryCount, 1);
  EXPECT_EQ(station2->keys[0].allocCount, 1);
  dia = Bytes("DB.DIA");
  EXPECT_EQ(dia[5], 0);
  EXPECT_EQ(dia[6], 0x85);
  IsamUnlock(station2);
}

// Slots that are not there to be read cannot say what their stations missed.
TEST_F(SharedDatabaseTest, AnAreaCutShortUnderAWriterGivesEveryOtherSlotEverything) {
  IsamFile* station1 = OpenStation(1);
  ASSERT_TRUE(IsamStatus.ok);
  ClearSlots();
  IsamLock(station1);
  std::vector<uint8_t> dia = Bytes("DB.DIA");
  dia.resize(100);
  support::WriteFileBytes(Name("DB.DIA"), dia);
  IndexAdd(station1, 2, 1, "KEY-TWO-001");
  IsamUnlock(station1);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  dia = Bytes("DB.DIA");
  ASSERT_EQ(dia.size(), 254u);
  EXPECT_EQ(dia[3], 0);
  EXPECT_EQ(dia[4], 0);
  EXPECT_TRUE(std::all_of(dia.begin() + 5, dia.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(SharedDatabaseTest, OnlyTheKeysNamedInTheSlotLoseTheirPages) {
  IsamFile* station1 = OpenStation(1);
  AddUnderLock(station1, "KEY-TWO-001");
  IsamLock(station1);
  IndexAdd(station1, 1, 1, "KEY1");
  IsamUnlock(station1);
  IsamFile* station2 = OpenStation(2);
  ASSERT_TRUE(IsamStatus.ok);
  ClearSlots();
  int32_t reference = 0;
  IndexFind(station2, 1, reference, "KEY1");
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  IndexFind(station2, 2, reference, "KEY-TWO-001");
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  ASSERT_EQ(FramesOf(station2, 1), 1);
  ASSERT_EQ(FramesOf(station2, 2), 1);

  // Slot 0: the lock reads the slot and nothing else, and the pages stay.
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.IX");
  IsamReadLock(station2);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  IndexFind(station2, 2, reference, "KEY-TWO-001");
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_FALSE(platform::FileFaultFired());
  platform::DisarmFileFault();
  IsamUnlock(station2);

  // Station 1 changes key 2 only: station 2 drops key 2's pages and re-reads
  // its header; key 1's page stays.
  IsamLock(station1);
  IndexAdd(station1, 2, 1, "KEY-TWO-002");
  IsamUnlock(station1);
  EXPECT_EQ(Bytes("DB.DIA")[5], 0x84);
  IsamReadLock(station2);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(FramesOf(station2, 1), 1);
  EXPECT_EQ(FramesOf(station2, 2), 0);
  EXPECT_EQ(station2->keys[2].entryCount, 2);
  IndexFind(station2, 2, reference, "KEY-TWO-002");
  EXPECT_TRUE(IsamStatus.ok);
  IsamUnlock(station2);
}

TEST_F(SharedDatabaseTest, AnAreaCutBackToItsPlaceholderIsRebuiltByTheNextStation) {
  for (bool exclusive : {false, true}) {
    IsamFile* station2 = OpenStation(2);
    IsamFile* station5 = OpenStation(5);
    ASSERT_TRUE(IsamStatus.ok);
    int32_t reference = 0;
    IndexFind(station2, 1, reference, "NONE");  // an empty tree: no page
    support::WriteFileBytes(Name("DB.DIA"), {0});  // a writer stopped in journal mode
    station2->keys[1].entryCount = 99;             // a stale header
    if (exclusive)
      IsamLock(station2);
    else
      IsamReadLock(station2);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    EXPECT_EQ(station2->keys[1].entryCount, 0);  // every header re-read
    std::vector<uint8_t> dia = Bytes("DB.DIA");
    ASSERT_EQ(dia.size(), 254u);
    EXPECT_EQ(platform::ReadU16(&dia[1]), 2000);
    for (size_t offset = 4; offset < dia.size(); ++offset)
      EXPECT_EQ(dia[offset], offset == 5 ? 0 : 0xFF) << offset << (exclusive ? " exclusive" : " read lock");
    // The others re-read everything too.
    station5->keys[1].entryCount = 77;
    IsamUnlock(station2);
    IsamReadLock(station5);
    EXPECT_EQ(station5->keys[1].entryCount, 0);
    IsamClose(station2);
    IsamClose(station5);
    ASSERT_TRUE(IsamStatus.ok);
  }
}

TEST_F(SharedDatabaseTest, LockConflictsGiveTheirClassTwoCodesAfterTheirTimeouts) {
  IsamFile* holder = OpenStation(1);
  IsamFile* other = OpenStation(2);
  ASSERT_TRUE(IsamStatus.ok);
  IsamLock(holder);
  ASSERT_TRUE(IsamStatus.ok);
  int32_t reference = 0;
  uint8_t data[300];
  uint16_t length = sizeof data;
  struct Case {
    const char* call;
    std::function<void()> run;
    int16_t code;
    int pauses;  // of 64 ms: the timeout divided by the step, less one
  } cases[] = {
      {"IsamLock", [&] { IsamLock(other); }, kExclusiveLockNotObtained, 47},
      {"IsamReadLock", [&] { IsamReadLock(other); }, kReadLockNotObtained, 11},
      {"VarRecordGet", [&] { VarRecordGet(other, 1, data, length); }, kReadLockNotObtained, 11},
      {"IndexFind", [&] { IndexFind(other, 1, reference, "K"); }, kAutoLockFailed, 11},
      {"RecordGet", [&] { RecordGet(other, 0, data, false); }, kAutoLockFailed, 11},
      {"IsamOpen", [&] { OpenStation(3); }, kOpenLockNotObtained, 47},
  };
  for (const Case& c : cases) {
    delays = 0;
    c.run();
    EXPECT_EQ(IsamStatus.code, c.code) << c.call;
    EXPECT_EQ(IsamErrorClass(), 2) << c.call;
    EXPECT_EQ(delays, c.pauses) << c.call;
  }
  EXPECT_FALSE(IsamIsLocked(other));
  EXPECT_FALSE(IsamIsReadLocked(other));
  EXPECT_EQ(openFiles.size(), 2u);
  // A station that held the read lock and misses the exclusive lock holds none.
  IsamUnlock(holder);
  IsamReadLock(other);
  ASSERT_TRUE(IsamStatus.ok);
  IsamReadLock(holder);
  IsamLock(other);
  EXPECT_EQ(IsamStatus.code, kExclusiveLockNotObtained);
  EXPECT_FALSE(IsamIsReadLocked(other));
  EXPECT_EQ(LockedDiaBytes(), std::vector<int64_t>{4});
  // Writing without the exclusive lock is refused.
  IsamUnlock(holder);
  IndexAdd(other, 1, 1, "K");
  EXPECT_EQ(IsamStatus.code, kExclusiveLockRequired);
}

TEST_F(SharedDatabaseTest, WithoutSharedUseOrUnderKindZeroLocksDoNothing) {
  IsamFile* single = nullptr;
  IsamOpen(single, Name(), false, false, false, false);
  ASSERT_TRUE(IsamStatus.ok);
  IsamFile* other = OpenStation(2);
  IsamLock(other);  // excludes every station, but not a database opened without shared use
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DIA");
  for (auto call : {IsamLock, IsamReadLock, IsamUnlock, IsamUnlock}) {
    call(single);
    EXPECT_TRUE(IsamStatus.ok);
  }
  EXPECT_FALSE(IsamIsShared(single));
  EXPECT_FALSE(platform::FileFaultFired());
  platform::DisarmFileFault();
  IsamClose(single);
  IsamClose(other);
  IsamExit();

  // Kind 0: the locks are granted at once and hold nothing. Its area is
  // shorter (no station slots): the longer one is played back to its mark
  // and written anew.
  IsamInit(kSingleUserKind, 0x40000000, 0);
  IsamFile* first = OpenStation(1);
  IsamFile* second = OpenStation(1);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(Bytes("DB.DIA").size(), 4u);  // only slot 0
  IsamLock(first);
  IsamLock(second);
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_TRUE(IsamIsLocked(first) && IsamIsLocked(second));
  EXPECT_EQ(delays, 0);
  EXPECT_TRUE(LockedDiaBytes(4).empty());
}

TEST_F(SharedDatabaseTest, AReleaseThatFailsKeepsTheLockAndSaysSo) {
  IsamFile* station = OpenStation(1);
  ASSERT_TRUE(IsamStatus.ok);
  IsamLock(station);
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DIA");  // nothing changed: the release is the first
  IsamUnlock(station);
  EXPECT_EQ(IsamStatus.code, kLockReleaseFailed);
  EXPECT_TRUE(IsamIsLocked(station));
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DIA");
  IsamClose(station);
  EXPECT_EQ(IsamStatus.code, kCloseUnlockFailed);
  EXPECT_TRUE(IsRegistered(station));
  IsamReadLock(station);  // publishes, releases, then takes the own slot
  ASSERT_TRUE(IsamStatus.ok);
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DIA");
  IsamUnlock(station);
  EXPECT_EQ(IsamStatus.code, kLockReleaseFailed);
  EXPECT_TRUE(IsamIsReadLocked(station));
  IsamUnlock(station);
  // The automatic read lock of a reading call: lock, mark, slot, release.
  platform::ArmFileFault(4, platform::kDosGeneralFailure, "DB.DIA");
  int32_t reference = 0;
  IndexFind(station, 1, reference, "K");
  EXPECT_EQ(IsamStatus.code, kAutoLockReleaseFailed);
  EXPECT_TRUE(platform::FileFaultFired());
}

// A refused open leaves the DIA file it made, its placeholder byte only:
// other stations may have opened that file meanwhile.
TEST_F(SharedDatabaseTest, StationNumbersOutsideTheSlotsAreRefusedAtOpen) {
  for (uint16_t number : {0, 251, 1000}) {
    EXPECT_EQ(OpenStation(number), nullptr);
    EXPECT_EQ(IsamStatus.code, kStationNumberZero) << number;
  }
  EXPECT_EQ(Bytes("DB.DIA").size(), 1u);
  IsamFile* last = OpenStation(250);
  ASSERT_TRUE(IsamStatus.ok);
  IsamReadLock(last);
  EXPECT_EQ(LockedDiaBytes(), std::vector<int64_t>{253});
}

// Stations that open at once may all find no DIA file. One that makes it
// after another already did, and uses it, must not cut that file back nor
// erase it when its own open then fails: the first station's locks hold on
// that file only, and a station making a new one would share nothing.
TEST_F(SharedDatabaseTest, AStationThatFindsNoDiaFileLeavesTheOneAnotherMadeMeanwhile) {
  IsamFile* first = OpenStation(1);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  IsamLock(first);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  const std::vector<uint8_t> area = Bytes("DB.DIA");
  ASSERT_EQ(area.size(), 254u);
  // Station 2 looks for the file just before station 1 made it.
  platform::ArmFileFault(1, platform::kDosFileNotFound, "DB.DIA");
  EXPECT_EQ(OpenStation(2), nullptr);
  EXPECT_EQ(IsamStatus.code, kOpenLockNotObtained);
  EXPECT_EQ(Bytes("DB.DIA"), area);
  EXPECT_TRUE(DiaByteLocked(3)) << "station 1's exclusive lock no longer holds on the DIA file";
  IsamFile* third = OpenStation(3);
  EXPECT_EQ(third, nullptr) << "station 3 opened while station 1 holds the exclusive lock";
  EXPECT_EQ(IsamStatus.code, kOpenLockNotObtained);
}

TEST_F(SharedDatabaseTest, GarbageWhereTheDialogAreaShouldBeIsRefusedAndLeftAsItIs) {
  std::vector<uint8_t> garbage(254, 0x5A);
  support::WriteFileBytes(Name("DB.DIA"), garbage);
  const std::vector<uint8_t> data = Bytes("DB.DAT");
  EXPECT_EQ(OpenStation(1), nullptr);
  EXPECT_EQ(IsamStatus.code, kRollbackFailed);
  EXPECT_EQ(Bytes("DB.DIA"), garbage);
  EXPECT_EQ(Bytes("DB.DAT"), data);

  // Garbage written over a valid area while a station has the database open:
  // its next lock is refused the same way, and nothing is written.
  support::WriteFileBytes(Name("DB.DIA"), {0});
  IsamFile* station = OpenStation(1);
  ASSERT_TRUE(IsamStatus.ok);
  support::WriteFileBytes(Name("DB.DIA"), garbage);
  IsamLock(station);
  EXPECT_EQ(IsamStatus.code, kRollbackFailed);
  EXPECT_FALSE(IsamIsLocked(station));
  IsamReadLock(station);
  EXPECT_EQ(IsamStatus.code, kRollbackFailed);
  EXPECT_TRUE(LockedDiaBytes().empty());
  EXPECT_EQ(Bytes("DB.DIA"), garbage);
}

TEST_F(SharedDatabaseTest, AnAreaOfTheWrongSizeIsWrittenAnewAtOpen) {
  // Left by a configuration with fewer stations: the mark, then 40 slots.
  std::vector<uint8_t> shorter(44, 0x85);
  platform::WriteU16(&shorter[1], 2000);
  for (size_t size : {size_t{44}, size_t{300}}) {
    std::vector<uint8_t> dia = shorter;
    dia.resize(size, 0x85);
    support::WriteFileBytes(Name("DB.DIA"), dia);
    IsamFile* station = OpenStation(3);
    ASSERT_TRUE(IsamStatus.ok) << size << ": " << IsamStatus.code;
    dia = Bytes("DB.DIA");
    ASSERT_EQ(dia.size(), 254u) << size;
    EXPECT_EQ(platform::ReadU16(&dia[1]), 2000);
    for (size_t offset = 3; offset < dia.size(); ++offset)
      EXPECT_EQ(dia[offset], offset == 3 || offset == 6 ? 0 : 0xFF) << size << " at " << offset;
    IsamClose(station);
  }
}

TEST_F(SharedDatabaseTest, InJournalModeTheJournalTakesTheAreasPlaceWhileTheLockIsHeld) {
  IsamFile* writer = OpenStation(1, false, true);
  IsamFile* other = OpenStation(2, false, true);
  ASSERT_TRUE(IsamStatus.ok);
  ClearSlots();
  IsamLock(writer);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(Bytes("DB.DIA").size(), 1u);  // the journal, empty
  IndexAdd(writer, 1, 1, "KEY1");
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(Bytes("DB.DIA").size(), 1u);
  IsamUnlock(writer);
  ASSERT_TRUE(IsamStatus.ok);
  // Everything counts as changed: the slots are written whole.
  std::vector<uint8_t> dia = Bytes("DB.DIA");
  ASSERT_EQ(dia.size(), 254u);
  EXPECT_EQ(platform::ReadU16(&dia[1]), 2000);
  EXPECT_EQ(dia[4], 0);
  EXPECT_TRUE(std::all_of(dia.begin() + 5, dia.end(), [](uint8_t b) { return b == 0xFF; }));
  int32_t reference = 0;
  IndexFind(other, 1, reference, "KEY1");
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_EQ(reference, 1);
}

TEST_F(SharedDatabaseTest, AReadOnlyStationKeepsWritersOutAndWritesNothing) {
  IsamFile* writer = OpenStation(1);
  IsamFile* reader = OpenStation(2, true);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  IsamReadLock(reader);
  ASSERT_TRUE(IsamStatus.ok);
  IsamLock(writer);
  EXPECT_EQ(IsamStatus.code, kExclusiveLockNotObtained);
  IsamUnlock(reader);
  AddUnderLock(writer, "KEY-TWO-001");
  const std::vector<uint8_t> dia = Bytes("DB.DIA");
  IsamReadLock(reader);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(reader->keys[2].entryCount, 1);
  EXPECT_EQ(Bytes("DB.DIA"), dia);  // its slot is not cleared: it never writes
  IsamLock(writer);
  EXPECT_EQ(IsamStatus.code, kExclusiveLockNotObtained);
}

}  // namespace
}  // namespace isam_test

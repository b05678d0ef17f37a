// A station written apart from the engine, with nothing but the byte-range
// locks and the bytes of the dialog area and the data file, shares a
// database with an engine station that works in batches under its exclusive
// lock (reads and writes of records, some batches with no change): each
// sees only the other's finished batches, every record as the other last
// wrote it, and its own slot as the protocol leaves it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "multi_user_fixture.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int32_t kRecordLength = 297;
constexpr int64_t kAreaSize = 251;  // the slots of six keys and 250 stations
constexpr uint8_t kAnythingChanged = 0x80;  // bit keyCount + 1 of a slot
constexpr uint8_t kKeyTwoChanged = kAnythingChanged | 0x04;

// The station of its own: station 3, its slot at offset 6.
struct LittleStation {
  static constexpr int64_t kOwnSlot = 6;
  int dia = -1, data = -1;

  LittleStation(const std::string& base) {
    dia = open((base + ".DIA").c_str(), O_RDWR);
    data = open((base + ".DAT").c_str(), O_RDWR);
  }
  ~LittleStation() {
    close(dia);
    close(data);
  }
  bool Lock(int64_t offset, int64_t length, short type) {
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = length;
    return fcntl(dia, F_OFD_SETLK, &range) == 0;
  }
  bool LockAll() { return Lock(3, kAreaSize, F_WRLCK); }
  void UnlockAll() { Lock(3, kAreaSize, F_UNLCK); }
  uint8_t Byte(int64_t offset) {
    uint8_t byte = 0;
    EXPECT_EQ(pread(dia, &byte, 1, offset), 1) << offset;
    return byte;
  }
  bool AreaValid() {
    uint8_t mark[2] = {};
    return pread(dia, mark, 2, 1) == 2 && mark[0] == 0xD0 && mark[1] == 0x07;
  }
  std::array<uint8_t, kRecordLength> Record(int32_t number) {
    std::array<uint8_t, kRecordLength> bytes{};
    EXPECT_EQ(pread(data, bytes.data(), bytes.size(), int64_t{number} * kRecordLength), kRecordLength);
    return bytes;
  }
  // A writer's batch: the record changed in place and, before the lock goes,
  // every other slot told that something changed (no header did).
  void Rewrite(int32_t number, uint8_t fill) {
    std::array<uint8_t, kRecordLength> bytes{};
    bytes.fill(fill);
    ASSERT_EQ(pwrite(data, bytes.data(), bytes.size(), int64_t{number} * kRecordLength), kRecordLength);
    std::array<uint8_t, kAreaSize - 1> slots{};
    ASSERT_EQ(pread(dia, slots.data(), slots.size(), 4), static_cast<ssize_t>(slots.size()));
    for (size_t slot = 0; slot < slots.size(); ++slot)
      slots[slot] = 4 + slot == kOwnSlot ? 0 : static_cast<uint8_t>(slots[slot] | kAnythingChanged);
    ASSERT_EQ(pwrite(dia, slots.data(), slots.size(), 4), static_cast<ssize_t>(slots.size()));
  }
};

class IndependentStationTest : public MultiUserTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    MultiUserTest::SetUp();
    IsamCreate(Name(), kRecordLength, 6, kSixKeys);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    engine = OpenStation(1, false, GetParam());
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    IsamLock(engine);
    uint8_t record[kRecordLength] = {};
    for (int32_t number = 1; number <= 3; ++number) {
      int32_t added = 0;
      RecordAdd(engine, added, record);
      ASSERT_EQ(added, number);
    }
    IsamUnlock(engine);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }
  std::array<uint8_t, kRecordLength> EngineRecord(int32_t number) {
    std::array<uint8_t, kRecordLength> bytes{};
    RecordGet(engine, number, bytes.data(), false);
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    return bytes;
  }
  static std::array<uint8_t, kRecordLength> Filled(uint8_t fill) {
    std::array<uint8_t, kRecordLength> bytes{};
    bytes.fill(fill);
    return bytes;
  }

  IsamFile* engine = nullptr;
};

TEST_P(IndependentStationTest, EachSeesTheOthersBatchesWholeAndTheSlotsAsTheProtocolLeavesThem) {
  LittleStation little(Name());
  ASSERT_GE(little.dia, 0);
  for (uint8_t round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The engine's batch: it reads record 2, rewrites it and reads it back,
    // reads record 1 and adds a key 2 entry, under one lock; meanwhile the
    // little station is kept out.
    IsamLock(engine);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    EngineRecord(2);
    EngineRecord(1);
    RecordPut(engine, 2, Filled(round).data(), false);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    IndexAdd(engine, 2, 2, "KEY-" + std::to_string(round));
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    EXPECT_EQ(EngineRecord(2), Filled(round));
    EXPECT_FALSE(little.LockAll());
    IsamUnlock(engine);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;

    // The little station's batch finds the engine's whole, learns of it in
    // its slot, and changes record 1 (which the engine read last time).
    ASSERT_TRUE(little.LockAll());
    EXPECT_TRUE(little.AreaValid());
    EXPECT_EQ(little.Byte(LittleStation::kOwnSlot) & kKeyTwoChanged, kKeyTwoChanged);
    EXPECT_EQ(little.Record(2), Filled(round));
    little.Rewrite(1, static_cast<uint8_t>(0x40 + round));
    little.UnlockAll();

    // The engine's next batch changes nothing: it reads record 1 as the
    // little station left it, and leaves its own slot clear without
    // touching the little station's.
    IsamLock(engine);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    EXPECT_EQ(EngineRecord(1), Filled(static_cast<uint8_t>(0x40 + round)));
    IsamUnlock(engine);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    ASSERT_TRUE(little.AreaValid());
    EXPECT_EQ(little.Byte(4), 0) << "the engine's slot";
    EXPECT_EQ(little.Byte(LittleStation::kOwnSlot), GetParam() ? 0xFF : 0) << "the little station's slot";
    // It clears its slot as a station taking its read lock does.
    ASSERT_TRUE(little.Lock(LittleStation::kOwnSlot, 1, F_WRLCK));
    const uint8_t zero = 0;
    ASSERT_EQ(pwrite(little.dia, &zero, 1, LittleStation::kOwnSlot), 1);
    little.Lock(LittleStation::kOwnSlot, 1, F_UNLCK);
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndJournalMode, IndependentStationTest, ::testing::Bool());

}  // namespace
}  // namespace isam_test

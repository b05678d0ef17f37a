// Fixed-length records and the deleted-record chain.
#include <cstring>

#include "engine_fixture.h"
#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

// Record n starts at byte n * 40 of DB.DAT, and record 0 is the file header, so the first record
// added gets number 1.
constexpr int32_t kLength = 40;

// Adds, deletes and reads records in a fresh one-key database and compares DB.DAT with the
// descriptor in keys[0], which belongs to the data file as keys[1] and up belong to the index
// keys. Its freeHead, freeCount and allocCount work like those of an index key, with record
// numbers in place of page numbers.
class RecordTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    IsamCreate(Name(), kLength, 1, kSixKeys);
    ASSERT_TRUE(IsamStatus.ok);
    IsamOpen(file, Name(), false, false, false, false);
    ASSERT_TRUE(IsamStatus.ok);
  }

  static std::vector<uint8_t> Filled(uint8_t value) { return std::vector<uint8_t>(kLength, value); }

  int32_t Add(uint8_t value) {
    int32_t number = 0;
    // The temporary vector lives until the end of this statement, long enough for the call to read
    // from its pointer.
    RecordAdd(file, number, Filled(value).data());
    // An EXPECT, because googletest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    return number;
  }

  // The record must lie wholly within the file; the iterators are not checked against its end.
  std::vector<uint8_t> RecordOnDisk(int32_t number) {
    std::vector<uint8_t> data = Bytes("DB.DAT");
    auto start = data.begin() + number * kLength;
    return std::vector<uint8_t>(start, start + kLength);
  }

  IsamFile* file = nullptr;
};

TEST_F(RecordTest, DeletedSlotsAreReusedLastDeletedFirst) {
  EXPECT_EQ(Add('a'), 1);
  EXPECT_EQ(Add('b'), 2);
  EXPECT_EQ(Add('c'), 3);
  RecordDelete(file, 2);
  RecordDelete(file, 3);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(file->keys[0].freeCount, 2);
  // The chain is a stack: after deleting 2 and then 3 the head is 3, which links to 2. Adds
  // therefore get 3, then 2, and then 4 from the end of the file.
  EXPECT_EQ(Add('d'), 3);
  EXPECT_EQ(file->keys[0].freeCount, 1);
  EXPECT_EQ(Add('e'), 2);
  EXPECT_EQ(file->keys[0].freeCount, 0);
  EXPECT_EQ(file->keys[0].freeHead, -1);
  EXPECT_EQ(Add('f'), 4);
  std::vector<uint8_t> back(kLength);
  RecordGet(file, 2, back.data(), false);
  EXPECT_EQ(back, Filled('e'));
}

TEST_F(RecordTest, DeletedRecordHoldsThePreviousHeadAndKeepsTheRest) {
  Add('a');
  Add('b');
  RecordDelete(file, 1);
  RecordDelete(file, 2);
  std::vector<uint8_t> first = RecordOnDisk(1), second = RecordOnDisk(2);
  EXPECT_EQ(platform::ReadI32(first.data()), -1);
  EXPECT_EQ(platform::ReadI32(second.data()), 1);
  // A delete overwrites the first 4 bytes with the link and leaves the other 36 as they were.
  EXPECT_TRUE(std::all_of(second.begin() + 4, second.end(), [](uint8_t b) { return b == 'b'; }));
  IsamClose(file);
  std::vector<uint8_t> data = Bytes("DB.DAT");
  EXPECT_EQ(platform::ReadI32(&data[0]), 2);  // freeHead
  EXPECT_EQ(platform::ReadI32(&data[4]), 2);  // freeCount
  // Deleting does not lower allocCount: it still covers both slots, which are now on the chain.
  EXPECT_EQ(platform::ReadI32(&data[8]), 2);  // allocCount
}

TEST_F(RecordTest, RecordZeroIsTheHeaderRecord) {
  // Filled with a marker first, so the zeros expected behind the header fields must come from the
  // read.
  std::vector<uint8_t> back(kLength, 0xEE);
  RecordGet(file, 0, back.data(), true);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(platform::ReadI32(&back[0]), -1);
  EXPECT_EQ(platform::ReadI32(&back[12]), kLength);
  EXPECT_TRUE(std::all_of(back.begin() + 21, back.end(), [](uint8_t b) { return b == 0; }));
  RecordGet(file, 5, back.data(), false);
  EXPECT_EQ(IsamStatus.code, kShortRead);
}

TEST_F(RecordTest, PutOverwritesOnlyThatRecord) {
  Add('a');
  Add('b');
  RecordPut(file, 1, Filled('z').data(), false);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(RecordOnDisk(1), Filled('z'));
  EXPECT_EQ(RecordOnDisk(2), Filled('b'));
}

TEST_F(RecordTest, NumbersOutsideTheRecordsChangeNothing) {
  Add('a');
  std::vector<uint8_t> before = Bytes("DB.DAT");
  RecordPut(file, 0, Filled('z').data(), false);
  EXPECT_EQ(IsamStatus.code, kRecordNumberZero);
  // One record exists, so 2 is just past the last. Zero would put the header record on the chain.
  for (int32_t number : {0, 2, -1}) {
    RecordDelete(file, number);
    EXPECT_EQ(IsamStatus.code, kRecordNumberOutOfRange) << number;
  }
  EXPECT_EQ(file->keys[0].freeCount, 0);
  EXPECT_EQ(Bytes("DB.DAT"), before);
}

// A corrupt chain is found before anything is written: no record changes.
TEST_F(RecordTest, CorruptChainIsRefusedAndNothingWritten) {
  struct Case {
    int32_t head;
    int32_t link;
  } cases[] = {{2, 0}, {2, 4}, {2, -2}, {0, -1}, {4, -1}, {-3, -1}};
  Add('a');
  Add('b');
  Add('c');
  for (const Case& c : cases) {
    uint8_t link[4];
    platform::WriteI32(link, c.link);
    // Plants the link in the first 4 bytes of record 2, at offset 80. The copy for comparison is
    // taken after this, so it includes the damage.
    FileWriteAt(file->dataFile, 2 * kLength, 4, link);
    file->keys[0].freeHead = c.head;
    file->keys[0].freeCount = 1;
    std::vector<uint8_t> before = Bytes("DB.DAT");
    int32_t number = 0;
    RecordAdd(file, number, Filled('x').data());
    EXPECT_EQ(IsamStatus.code, kChainCorrupt) << c.head << " " << c.link;
    EXPECT_EQ(Bytes("DB.DAT"), before) << c.head << " " << c.link;
    EXPECT_EQ(file->keys[0].freeHead, c.head);
    EXPECT_EQ(file->keys[0].allocCount, 3);
  }
  file->keys[0].freeHead = -1;
  file->keys[0].freeCount = 0;
  // A damaged count would append over the header record or past the last number.
  for (int32_t allocCount : {-1, INT32_MAX}) {
    file->keys[0].allocCount = allocCount;
    std::vector<uint8_t> before = Bytes("DB.DAT");
    int32_t number = 0;
    RecordAdd(file, number, Filled('x').data());
    EXPECT_EQ(IsamStatus.code, kChainCorrupt) << allocCount;
    EXPECT_EQ(Bytes("DB.DAT"), before) << allocCount;
    EXPECT_EQ(file->keys[0].allocCount, allocCount);
  }
  file->keys[0].allocCount = 3;
}

// Record numbers at the ends of the 32-bit range: a negative one is a short
// transfer like one beyond the end of the file, never a passing condition,
// on a read-only database too; nothing is written.
TEST_F(RecordTest, NumbersAtThe32BitLimitsAreShortTransfers) {
  Add('a');
  std::vector<uint8_t> before = Bytes("DB.DAT");
  std::vector<uint8_t> buffer(kLength);
  // INT32_MAX * 40 does not fit in 32 bits, so the file position has to be worked out in a wider
  // type; -1 would give position -40.
  for (int32_t number : {-1, INT32_MIN, INT32_MAX}) {
    RecordGet(file, number, buffer.data(), false);
    EXPECT_EQ(IsamStatus.code, kShortRead) << number;
    EXPECT_EQ(IsamErrorClass(), 4) << number;
  }
  for (int32_t number : {-1, INT32_MIN}) {
    RecordPut(file, number, Filled('z').data(), false);
    EXPECT_EQ(IsamStatus.code, kShortWrite) << number;
  }
  EXPECT_EQ(Bytes("DB.DAT"), before);
  IsamClose(file);
  IsamOpen(file, Name(), true, false, false, false);
  ASSERT_TRUE(IsamStatus.ok);
  RecordGet(file, -1, buffer.data(), false);
  EXPECT_EQ(IsamStatus.code, kShortRead);
}

TEST_F(RecordTest, FailedRecordWriteGivesTheSlotBack) {
  Add('a');
  Add('b');
  RecordDelete(file, 1);
  // The flag at byte 20 was already written by the first add, so the link read is the first access
  // counted here.
  platform::ArmFileFault(2, platform::kDosGeneralFailure, "DB.DAT");  // 1: the link read, 2: the record
  int32_t number = 0;
  RecordAdd(file, number, Filled('x').data());
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  // The slot must still be on the chain after the failure, or record 1 would be lost to later
  // adds.
  EXPECT_EQ(file->keys[0].freeHead, 1);
  EXPECT_EQ(file->keys[0].freeCount, 1);
  EXPECT_EQ(Add('y'), 1);
  // The chain is empty now, so there is no link to read and the record write is the first access.
  // When it fails, allocCount stays at 2 and the next add gets 3.
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DAT");  // an appended record
  RecordAdd(file, number, Filled('x').data());
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  EXPECT_EQ(file->keys[0].allocCount, 2);
  EXPECT_EQ(Add('z'), 3);
}

// The first change to a newly created database sets byte 20 of the header record before it writes
// the record. If that fails, the file keeps its 40 header bytes, no number is used up, and the
// next add must try the flag again instead of taking it as set.
TEST_F(RecordTest, FailedFlagWriteIsRetriedByTheNextChange) {
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DAT");  // byte 20
  int32_t number = 0;
  RecordAdd(file, number, Filled('x').data());
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  EXPECT_EQ(Bytes("DB.DAT").size(), static_cast<size_t>(kLength));  // nothing written
  EXPECT_EQ(Add('a'), 1);
  EXPECT_EQ(Bytes("DB.DAT")[20], 1);
}

TEST_F(RecordTest, FailedChainWriteLeavesTheChainAlone) {
  Add('a');
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DAT");
  // The link goes into the record before the head moves. If the head moved first, a failed write
  // would leave it pointing at a record that still holds data where the link should be.
  RecordDelete(file, 1);
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  EXPECT_EQ(file->keys[0].freeHead, -1);
  EXPECT_EQ(file->keys[0].freeCount, 0);
}

}  // namespace
}  // namespace isam_test

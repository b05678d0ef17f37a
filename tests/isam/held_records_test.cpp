// The end of a change group writes the records it held in runs: records
// that lie together, and, under a shared database's exclusive lock, records
// with known records between them, which are written again as they are.
#include "isam/pager/held_records.h"

#include <algorithm>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "multi_user_fixture.h"
#include "platform/file_fault.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int32_t kLength = 32;  // a first section's room: 26 bytes, a continuation's 25
constexpr uint16_t kRecordBytes = 40;  // two sections: records 1, 3, 5 continued in 2, 4, 6

class HeldRecordsTest : public MultiUserTest {
 protected:
  void SetUp() override {
    MultiUserTest::SetUp();
    IsamCreate(Name(), kLength, 1, kSixKeys);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    file = OpenStation(1, false, true);
    ASSERT_NE(file, nullptr) << IsamStatus.code;
    IsamLock(file);
    for (int i = 0; i < 3; ++i) {
      int32_t number = 0;
      const std::vector<uint8_t> empty(kLength, 0);
      RecordAdd(file, number, empty.data());
      ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
      const std::vector<uint8_t> bytes = Content(number, 'a');
      VarRecordPut(file, number, bytes.data(), kRecordBytes);
      ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    }
    IsamUnlock(file);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }
  void TearDown() override {
    if (file != nullptr) IsamClose(file);
    MultiUserTest::TearDown();
  }

  // Record n's bytes: the first section's room filled with `first`, the
  // continuation's part the same whatever `first` is.
  static std::vector<uint8_t> Content(int32_t number, char first) {
    std::vector<uint8_t> bytes(kRecordBytes, static_cast<uint8_t>('0' + number));
    std::fill_n(bytes.begin(), kLength - 6, static_cast<uint8_t>(first));
    return bytes;
  }

  // Under the exclusive lock, in one group, the records named get new first
  // sections (the continuations stay: the group overwrites the first
  // sections alone), after an index change unless `recordsAlone`. Returns the
  // file operations of the group's end.
  long ChangeFirstSections(const std::vector<int32_t>& numbers, bool recordsAlone = false) {
    IsamLock(file);
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    IsamBeginChange(file);
    if (!recordsAlone) IndexAdd(file, 1, 1, "ENTRY" + std::to_string(++entries));  // as a record's change journals its index pages
    for (int32_t number : numbers) {
      const std::vector<uint8_t> bytes = Content(number, 'Z');
      VarRecordPut(file, number, bytes.data(), kRecordBytes);
      EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    }
    const long before = platform::FileOperationCount();
    IsamEndChange(file, true);
    const long operations = platform::FileOperationCount() - before;
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    IsamUnlock(file);
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    return operations;
  }

  void ExpectRecords(const std::vector<int32_t>& changed) {
    for (int32_t number : {1, 3, 5}) {
      SCOPED_TRACE(number);
      const bool isChanged = std::find(changed.begin(), changed.end(), number) != changed.end();
      std::vector<uint8_t> back(100);
      uint16_t length = static_cast<uint16_t>(back.size());
      VarRecordGet(file, number, back.data(), length);
      ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
      back.resize(length);
      EXPECT_EQ(back, Content(number, isChanged ? 'Z' : 'a'));
    }
  }

  IsamFile* file = nullptr;
  int entries = 0;
};

// Records 1, 3 and 5, with their unchanged continuations between them, known
// under the lock: the three go in the one write that one of them takes, and
// the continuations' bytes are as they were.
TEST_F(HeldRecordsTest, RecordsWithKnownRecordsBetweenThemGoInOneWrite) {
  const std::vector<uint8_t> before = Bytes("DB.DAT");
  const long one = ChangeFirstSections({3});
  const long three = ChangeFirstSections({1, 3, 5});
  EXPECT_EQ(three, one);
  ExpectRecords({1, 3, 5});
  const std::vector<uint8_t> after = Bytes("DB.DAT");
  ASSERT_EQ(after.size(), before.size());
  for (int32_t continuation : {2, 4, 6})
    EXPECT_TRUE(std::equal(before.begin() + continuation * kLength, before.begin() + (continuation + 1) * kLength,
                           after.begin() + continuation * kLength))
        << continuation;
}

// A group that only overwrites first sections journals nothing but their
// images: it is kept all the same, and the records are on disk afterwards.
TEST_F(HeldRecordsTest, AGroupThatOnlyOverwritesRecordsIsKept) {
  ChangeFirstSections({1, 5}, true);
  ExpectRecords({1, 5});
  IsamClose(file);
  file = OpenStation(1, false, true);
  ASSERT_NE(file, nullptr) << IsamStatus.code;
  ExpectRecords({1, 5});
}

// A write of the run that fails ends the group failed; the journal puts back
// every record the run reached, so the next open finds them as they were.
TEST_F(HeldRecordsTest, ARunThatFailsLeavesTheRecordsToThePlayback) {
  IsamLock(file);
  IsamBeginChange(file);
  IndexAdd(file, 1, 1, "ENTRY");
  for (int32_t number : {1, 3, 5}) {
    const std::vector<uint8_t> bytes = Content(number, 'Z');
    VarRecordPut(file, number, bytes.data(), kRecordBytes);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }
  platform::ArmLastingFileFault(1, 5, "DB.DAT");
  IsamEndChange(file, true);
  EXPECT_FALSE(IsamStatus.ok);
  EXPECT_TRUE(platform::FileFaultFired());
  platform::DisarmFileFault();
  IsamUnlock(file);
  IsamClose(file);
  file = OpenStation(1, false, true);
  ASSERT_NE(file, nullptr) << IsamStatus.code;
  ExpectRecords({});
}

}  // namespace
}  // namespace isam_test

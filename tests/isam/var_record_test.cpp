// Variable-length records: section layouts on disk, puts over longer and
// shorter records, gets into a smaller room, and damaged chains.
#include <sys/resource.h>

#include <csignal>
#include <numeric>

#include "engine_fixture.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int32_t kLength = 297;  // the file database's section length

class VarRecordTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    IsamCreate(Name(), kLength, 1, kSixKeys);
    ASSERT_TRUE(IsamStatus.ok);
    Open();
  }

  void Open() {
    IsamOpen(file, Name(), false, false, false, false);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }

  // A new record holding `length` bytes 0, 1, 2 ... (mod 251).
  int32_t AddVar(uint16_t length) {
    // The record is added as a zeroed section and then filled by Put, the same two steps for a
    // length of 0.
    std::vector<uint8_t> empty(kLength, 0);
    int32_t number = 0;
    RecordAdd(file, number, empty.data());
    EXPECT_TRUE(IsamStatus.ok);
    Put(number, length);
    return number;
  }

  void Put(int32_t number, uint16_t length) {
    std::vector<uint8_t> data = Pattern(length);
    VarRecordPut(file, number, data.data(), length);
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }

  // The period 251 divides neither 291 nor 290, so a section filled from the wrong place does not
  // look right by chance: byte 291 is 40, not 0.
  static std::vector<uint8_t> Pattern(size_t length) {
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i % 251);
    return data;
  }

  // The section at record n as it is in the data file (after closing).
  std::vector<uint8_t> Section(const std::vector<uint8_t>& dataFile, int32_t number) {
    // Record 1 starts at byte 297; the first kLength bytes of the file belong to no numbered
    // record here.
    auto start = dataFile.begin() + static_cast<ptrdiff_t>(number) * kLength;
    return std::vector<uint8_t>(start, start + kLength);
  }

  // The last 6 bytes of a section are its count of data bytes, 2 bytes, and the number of the next
  // section, 4 bytes, with 0 at the end of the chain.
  static uint16_t Count(const std::vector<uint8_t>& section) { return platform::ReadU16(&section[kLength - 6]); }
  static int32_t Link(const std::vector<uint8_t>& section) { return platform::ReadI32(&section[kLength - 4]); }

  // Reads the file between a close and a new open, when the engine has nothing left to write.
  // `file` is set anew by this, so a copy of the old pointer must not be used afterwards.
  std::vector<uint8_t> DataFileAfterClose() {
    IsamClose(file);
    EXPECT_TRUE(IsamStatus.ok);
    std::vector<uint8_t> bytes = Bytes("DB.DAT");
    Open();
    return bytes;
  }

  IsamFile* file = nullptr;
};

TEST_F(VarRecordTest, SectionsFollowTheLayoutByteForByte) {
  struct Case {
    uint16_t length;
    int sections;
    uint16_t lastCount;
  };
  // 291 just fills the first section and 292 needs a second for one byte. 2339 is 291 + 7 * 290 +
  // 18, so 9 sections, and an empty record still takes one.
  for (Case c : {Case{291, 1, 291}, Case{292, 2, 1}, Case{2339, 9, 18}, Case{0, 1, 0}}) {
    SCOPED_TRACE(c.length);
    int32_t before = file->keys[0].allocCount;
    int32_t number = AddVar(c.length);
    std::vector<uint8_t> data = DataFileAfterClose();
    std::vector<uint8_t> expected = Pattern(c.length);
    std::vector<uint8_t> section = Section(data, number);
    int32_t firstCount = std::min<int32_t>(c.length, 291);
    EXPECT_EQ(Count(section), firstCount);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + firstCount, section.begin()));
    int sections = 1;
    size_t copied = static_cast<size_t>(firstCount);
    int32_t next = Link(section);
    // Continuations are added last first, so the first of them has the highest number.
    if (c.sections > 1) {
      // For 2339 bytes 3 records exist before: the record becomes 4, its continuations 5 to 12,
      // and the first link is 3 + 9 = 12.
      EXPECT_EQ(next, before + c.sections);
    }
    while (next != 0) {
      section = Section(data, next);
      ++sections;
      EXPECT_EQ(section[0], 1);
      uint16_t count = Count(section);
      // The section without a link is the last and holds the rest; those before it must be full.
      EXPECT_EQ(count, next == 0 || Link(section) == 0 ? c.lastCount : 290);
      EXPECT_TRUE(std::equal(section.begin() + 1, section.begin() + 1 + count, expected.begin() + copied));
      copied += count;
      next = Link(section);
    }
    EXPECT_EQ(sections, c.sections);
    EXPECT_EQ(copied, c.length);
    std::vector<uint8_t> back(4000, 0xEE);
    uint16_t length = static_cast<uint16_t>(back.size());
    VarRecordGet(file, number, back.data(), length);
    ASSERT_TRUE(IsamStatus.ok);
    EXPECT_EQ(length, c.length);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), back.begin()));
  }
  EXPECT_TRUE(CheckDatabase(*file).empty());
}

TEST_F(VarRecordTest, APutAddsTheNewSectionsBeforeDeletingTheOld) {
  int32_t number = AddVar(2339);  // records 1..9
  EXPECT_EQ(file->keys[0].allocCount, 9);
  Put(number, 600);  // 3 sections: 2 new ones after 9, then the 8 old ones freed
  EXPECT_EQ(file->keys[0].allocCount, 11);
  // Freed sections stay part of the allocated count: 9 + 2 = 11, of which records 2 to 9 are free.
  EXPECT_EQ(file->keys[0].freeCount, 8);
  Put(number, 100);
  std::vector<uint8_t> data = DataFileAfterClose();
  EXPECT_EQ(Link(Section(data, number)), 0);
  EXPECT_EQ(Count(Section(data, number)), 100);
  // The shorter put needs no continuation and frees the two in use, 8 + 2 = 10; the count is read
  // after closing and opening again, so it was kept in the file. Deleting the first section makes
  // it 11.
  EXPECT_EQ(file->keys[0].freeCount, 10);
  VarRecordDelete(file, number);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(file->keys[0].freeCount, 11);
  EXPECT_TRUE(CheckDatabase(*file).empty());
}

TEST_F(VarRecordTest, AGetWritesNothingBeyondTheRoomItIsGiven) {
  int32_t number = AddVar(2339);
  std::vector<uint8_t> back(1000, 0xEE);
  // 600 bytes end inside the third section, 19 bytes in. A room that is too small is no error: the
  // record is cut and the status stays ok.
  uint16_t length = 600;
  VarRecordGet(file, number, back.data(), length);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(length, 600);
  EXPECT_EQ(back[599], Pattern(600)[599]);
  EXPECT_EQ(back[600], 0xEE);
}

TEST_F(VarRecordTest, AGetReturnsAtMost65520Bytes) {
  // The put takes the full 65535 bytes; the limit shows only when reading, even with room for
  // more.
  int32_t number = AddVar(65535);
  std::vector<uint8_t> back(65535);
  uint16_t length = 65535;
  VarRecordGet(file, number, back.data(), length);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(length, 65520);
}

// Each damage is made to the second section of a three-section record.
TEST_F(VarRecordTest, ADamagedChainEndsEveryWalkWithChainCorruptAndChangesNothing) {
  struct Damage {
    const char* what;
    size_t offsetInSection;
    std::vector<uint8_t> bytes;  // -1 in the link stands for the section itself
  };
  // Marks the case whose link cannot be known in advance; it is replaced below by the number of
  // the section being damaged.
  const std::vector<uint8_t> self = {0xFF, 0xFF, 0xFF, 0xFF};
  // Links are little-endian: E7 03 is 999, far more records than the test adds, and F9 FF FF FF is
  // -7. The count 0x0123 is 291, one more than the 290 a continuation can hold.
  for (const Damage& damage :
       {Damage{"links to itself", kLength - 4, self}, Damage{"links past the file", kLength - 4, {0xE7, 3, 0, 0}},
        Damage{"negative link", kLength - 4, {0xF9, 0xFF, 0xFF, 0xFF}},
        Damage{"count larger than the section", kLength - 6, {0x23, 0x01}},
        Damage{"no continuation mark", 0, {0}}}) {
    SCOPED_TRACE(damage.what);
    // Each round adds a record of its own, as those of earlier rounds stay damaged in the same
    // file.
    int32_t number = AddVar(600);
    IsamClose(file);
    std::vector<uint8_t> bytes = Bytes("DB.DAT");
    int32_t second = Link(Section(bytes, number));
    std::vector<uint8_t> patch = damage.bytes;
    if (patch == self) platform::WriteI32(patch.data(), second);
    std::copy(patch.begin(), patch.end(), bytes.begin() + second * kLength + static_cast<ptrdiff_t>(damage.offsetInSection));
    support::WriteFileBytes(dir.path + "DB.DAT", bytes);
    Open();

    // The buffer is larger than the room stated, so byte 65535, the first beyond it, shows whether
    // a chain that runs in a circle was copied too far.
    std::vector<uint8_t> back(70000, 0xEE);
    uint16_t length = 65535;
    VarRecordGet(file, number, back.data(), length);
    EXPECT_EQ(IsamStatus.code, kChainCorrupt);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(back[65535], 0xEE);

    std::vector<uint8_t> longer = Pattern(2000);
    VarRecordPut(file, number, longer.data(), 2000);
    EXPECT_EQ(IsamStatus.code, kChainCorrupt);
    VarRecordDelete(file, number);
    EXPECT_EQ(IsamStatus.code, kChainCorrupt);
    // Put and delete must notice the damage before they change anything, so the file is still byte
    // for byte the damaged one.
    EXPECT_EQ(DataFileAfterClose(), bytes);
  }
}

// A chain read once serves the next call on the record, as long as the data
// file and its allocCount are as they were: a record write through any other
// call, or a record given back, is seen by the next get.
TEST_F(VarRecordTest, AChainReadOnceIsUsedAgainOnlyWhileTheDataFileIsUnchanged) {
  int32_t number = AddVar(900);  // record 1, continuations 4, 3 and 2
  std::vector<uint8_t> back(1000);
  auto get = [&] {
    uint16_t length = static_cast<uint16_t>(back.size());
    VarRecordGet(file, number, back.data(), length);
    return length;
  };
  ASSERT_EQ(get(), 900);
  const long before = platform::FileOperationCount();
  ASSERT_EQ(get(), 900);
  EXPECT_EQ(platform::FileOperationCount(), before);

  std::vector<uint8_t> section(kLength, 0x5A);
  section[0] = 1;
  platform::WriteU16(&section[kLength - 6], 290);
  platform::WriteI32(&section[kLength - 4], 3);
  RecordPut(file, 4, section.data(), false);
  ASSERT_TRUE(IsamStatus.ok);
  ASSERT_EQ(get(), 900);
  EXPECT_EQ(back[291], 0x5A);

  RecordGiveBack(file, 4);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(get(), 0);
  EXPECT_EQ(IsamStatus.code, kChainCorrupt);
}

// Record 1 with its continuation at 2: a put of two sections appends the new
// continuation at 3, alone, for it is made before the first section changes;
// then the first section and the old continuation's link, which follows it
// on disk, go in one call.
TEST_F(VarRecordTest, APutWritesTheFirstSectionAndTheLinkAfterItInOneCall) {
  int32_t number = AddVar(292);
  const long before = platform::FileOperationCount();
  Put(number, 400);
  EXPECT_EQ(platform::FileOperationCount() - before, 3);  // the chain's read, two writes
  std::vector<uint8_t> data = DataFileAfterClose();
  EXPECT_EQ(Link(Section(data, number)), 3);
  EXPECT_EQ(platform::ReadI32(Section(data, 2).data()), -1);  // the chain of deleted records ends there
  std::vector<uint8_t> back(500);
  uint16_t length = static_cast<uint16_t>(back.size());
  VarRecordGet(file, number, back.data(), length);
  back.resize(length);
  EXPECT_EQ(back, Pattern(400));
  EXPECT_TRUE(CheckDatabase(*file).empty());
}

// Record 1 with its continuations at 4, 3 and 2: the delete's four links,
// made in chain order, lie in records 1 to 4 and go in one call, the bytes
// between them as they were.
TEST_F(VarRecordTest, ADeleteWritesTheLinksOfSectionsThatLieTogetherInOneCall) {
  int32_t number = AddVar(900);
  std::vector<uint8_t> before = DataFileAfterClose();
  const long operations = platform::FileOperationCount();
  VarRecordDelete(file, number);
  ASSERT_TRUE(IsamStatus.ok);
  // The chain's read, the modification flag after the open, one write.
  EXPECT_EQ(platform::FileOperationCount() - operations, 3);
  EXPECT_EQ(file->keys[0].freeHead, 2);
  std::vector<uint8_t> after = DataFileAfterClose();
  const std::map<int32_t, int32_t> links = {{1, -1}, {4, 1}, {3, 4}, {2, 3}};
  for (const auto& [section, link] : links) {
    SCOPED_TRACE(section);
    std::vector<uint8_t> was = Section(before, section), is = Section(after, section);
    EXPECT_EQ(platform::ReadI32(is.data()), link);
    EXPECT_TRUE(std::equal(was.begin() + 4, was.end(), is.begin() + 4));
  }
}

// Record 1 (continuations 4, 3, 2) is deleted; record 5 (continuation 6)
// then takes 2, 3 and 4 for its three new continuations. The delete's links
// are known, so taking them reads nothing, unless a record call wrote the
// data file in between: then the links on disk count.
TEST_F(VarRecordTest, APutTakesTheSlotsADeleteJustGaveBackByTheLinksItWrote) {
  for (bool writtenBetween : {false, true}) {
    SCOPED_TRACE(writtenBetween);
    TearDown();
    SetUp();
    int32_t first = AddVar(900), second = AddVar(292);
    ASSERT_EQ(second, 5);
    VarRecordDelete(file, first);
    ASSERT_TRUE(IsamStatus.ok);
    if (writtenBetween) {
      std::vector<uint8_t> deleted(kLength, 0);
      platform::WriteI32(deleted.data(), 4);  // 2 now links to 4, past 3
      RecordPut(file, 2, deleted.data(), false);
      ASSERT_TRUE(IsamStatus.ok);
    }
    const long before = platform::FileOperationCount();
    Put(second, 1000);
    // The chain's read and one write; rewritten, three links read as well,
    // and 2, 4 and 1 written each alone, 5 and 6 together.
    EXPECT_EQ(platform::FileOperationCount() - before, writtenBetween ? 8 : 2);
    // Taken: 2, 3, 4 as written by the delete; 2, 4, 1 as rewritten.
    EXPECT_EQ(file->keys[0].freeHead, 6);
    std::vector<uint8_t> data = DataFileAfterClose();
    EXPECT_EQ(platform::ReadI32(Section(data, 6).data()), writtenBetween ? -1 : 1);
  }
}

// A put appends its three continuations at 2, 3 and 4 in one write, which
// the file size limit cuts in the second: the first stays added, the second
// and third are given back, record 1 is as it was, and the database, which
// the put changed, is refused by the next open.
TEST_F(VarRecordTest, ARunCutShortLeavesWhatTheSingleWritesWouldHaveLeft) {
  int32_t number = AddVar(100);
  const std::vector<uint8_t> before = Pattern(100);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit cut{static_cast<rlim_t>(3 * kLength + 100), limit.rlim_max};
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
  std::vector<uint8_t> longer = Pattern(291 + 2 * 290 + 1);
  VarRecordPut(file, number, longer.data(), static_cast<uint16_t>(longer.size()));
  const IsamStatusRecord outcome = IsamStatus;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(outcome.code, kShortWrite);
  EXPECT_EQ(file->keys[0].allocCount, 2);
  EXPECT_EQ(file->keys[0].freeCount, 0);

  IsamClose(file);
  IsamOpen(file, Name(), false, false, false, false);
  EXPECT_EQ(IsamStatus.code, kDatabaseNotUsable);
  std::vector<uint8_t> data = Bytes("DB.DAT");
  data[kModificationFlagOffset] = 0;
  support::WriteFileBytes(dir.path + "DB.DAT", data);
  Open();
  std::vector<uint8_t> back(1000);
  uint16_t length = static_cast<uint16_t>(back.size());
  VarRecordGet(file, number, back.data(), length);
  back.resize(length);
  EXPECT_EQ(back, before);
}

TEST_F(VarRecordTest, TheBufferGrowsToTheSectionLengthOrReportsNoMemory) {
  ASSERT_TRUE(RecordBufferAlloc(100));
  EXPECT_EQ(RecordBufferSize(), 100);
  AddVar(10);
  EXPECT_EQ(RecordBufferSize(), kLength);  // replaced by exactly L bytes
  ASSERT_TRUE(RecordBufferAlloc(512));
  AddVar(10);
  EXPECT_EQ(RecordBufferSize(), 512);  // a big enough buffer is kept
  RecordBufferFree();
  EXPECT_EQ(RecordBufferSize(), 0);
  // With nothing left on the notional heap the freed buffer cannot be allocated again, so a get on
  // an existing record fails for want of memory. The limit is lifted at the end, or later tests
  // would run into it.
  platform::SetNotionalHeap(0);
  std::vector<uint8_t> back(10);
  uint16_t length = 10;
  VarRecordGet(file, 1, back.data(), length);
  EXPECT_EQ(IsamStatus.code, kNoMemoryForRecordBuffer);
  EXPECT_FALSE(RecordBufferAlloc(10));
  platform::SetNotionalHeap(std::nullopt);
}

}  // namespace
}  // namespace isam_test

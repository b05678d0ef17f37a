// Changes that fail: the modification flag is kept through the close only
// when the failing call changed something of its own database; an insertion
// takes every page it needs before it changes anything; damaged counts stop
// a change before it overflows them; a walk of a damaged tree ends.
#include <climits>
#include <functional>

#include "isam/calls/call_protocol.h"
#include "key_tree_fixture.h"
#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr KeySpec kUniqueKey{8, 0};

class FailedChangeTest : public KeyTreeTest {
 protected:
  // Whether the next open refuses the database.
  int16_t OpenCode(const std::string& base = "DB") {
    IsamFile* database = nullptr;
    IsamOpen(database, Name(base), false, false, false, false);
    int16_t code = IsamStatus.code;
    if (database != nullptr) IsamClose(database);
    return code;
  }
  void PatchLong(const std::string& fileName, size_t offset, int32_t value) {
    std::vector<uint8_t> bytes = Bytes(fileName);
    platform::WriteI32(bytes.data() + offset, value);
    support::WriteFileBytes(Name(fileName), bytes);
  }
};

// After a reopen the root is not in a frame: its read fails before anything
// changed, and the close writes the flag back to 0.
TEST_F(FailedChangeTest, FailedReadBeforeAnyChangeLeavesTheDatabaseUsable) {
  CreateAndOpen({kUniqueKey});
  for (int number = 10; number <= 100; number += 10) Add(number);
  Reopen();
  std::vector<uint8_t> index = Bytes("DB.IX");
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.IX");
  IndexAdd(file, 1, 5, KeyText(5));
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  Close();
  EXPECT_EQ(Bytes("DB.IX"), index);
  EXPECT_EQ(Bytes("DB.DAT")[kModificationFlagOffset], 0);
  EXPECT_EQ(OpenCode(), kOk);

  // A damaged deleted-record chain refuses RecordAdd before it writes.
  Reopen();
  file->keys[0].freeHead = 7;
  file->keys[0].freeCount = 1;
  int32_t number = 0;
  uint8_t record[32] = {};
  RecordAdd(file, number, record);
  EXPECT_EQ(IsamStatus.code, kChainCorrupt);
  file->keys[0].freeHead = -1;
  file->keys[0].freeCount = 0;
  Close();
  EXPECT_EQ(OpenCode(), kOk);
}

// Only the database whose own change failed part-way is refused: here B's
// insertion needs a frame and the write-back of A's changed page fails. A
// keeps the change in memory and writes it at its close; B changed nothing.
TEST_F(FailedChangeTest, FailedWriteBackOfAnotherDatabaseRefusesNeither) {
  CreateAndOpen({kUniqueKey});
  IsamCreate(Name("B"), 32, 1, kSixKeys);
  IsamFile* b = nullptr;
  IsamOpen(b, Name("B"), false, false, false, false);
  ASSERT_TRUE(IsamStatus.ok);
  for (int number = 10; number <= 5000; number += 10) IndexAdd(b, 1, number, KeyText(number));
  IsamClose(b);  // every frame empty again
  IsamOpen(b, Name("B"), false, false, false, false);
  ASSERT_TRUE(IsamStatus.ok);
  Add(10);  // A's root, changed, in a frame of its own
  // Seven of B's pages, its root not among them, make A's frame the least
  // recently used: the next frame B needs is A's.
  int fetched = 0;
  for (int32_t page = 1; fetched < frameCount - 1; ++page)
    if (page != b->keys[1].rootPage && FetchPage(*b, page, 1) != nullptr) ++fetched;
  ASSERT_EQ(ringHead->owner, file);
  ASSERT_TRUE(ringHead->dirty);

  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.IX");
  IndexAdd(b, 1, 5, KeyText(5));
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  EXPECT_TRUE(platform::FileFaultFired());
  IsamClose(b);
  Close();
  EXPECT_EQ(OpenCode("B"), kOk);
  Reopen();
  EXPECT_EQ(Walk(), (std::vector<std::string>{KeyText(10)}));
}

// A root split under a full root needs three pages: one for the leaf's new
// half, one for the root's, one for the new root. The second is refused (its
// link in the free chain is damaged): nothing has changed yet, every entry is
// still found in this session, and the next open takes the database.
TEST_F(FailedChangeTest, InsertionTakesEveryPageBeforeItChangesAny) {
  CreateAndOpen({kUniqueKey});
  std::vector<int> leafCounts(63, 31);
  leafCounts[0] = leafCounts[1] = 62;  // the leaf the new key goes to, and its neighbour
  BuildTwoLevelTree(leafCounts);
  int32_t first = 0, second = 0;
  IndexPage* page = NewPage(*file, 1, first);
  SetItemCount(*page, 0);
  page = NewPage(*file, 1, second);
  SetItemCount(*page, 0);
  FreePage(FetchPage(*file, first, 1));
  FreePage(FetchPage(*file, second, 1));  // the chain: second, first
  const int64_t firstLink = PageOffset(*file, first, 1);
  Close();
  PatchLong("DB.IX", static_cast<size_t>(firstLink), 99999);
  Reopen();
  const std::vector<std::string> before = Walk();
  const KeyDescriptor header = Key();

  IndexAdd(file, 1, 1, KeyText(1));
  EXPECT_EQ(IsamStatus.code, kChainCorrupt);
  EXPECT_EQ(Walk(), before);
  for (const std::string& key : {before.front(), before[31], before.back()}) {
    int32_t reference = 0;
    IndexFind(file, 1, reference, key);
    EXPECT_TRUE(IsamStatus.ok) << key;
  }
  EXPECT_EQ(Key().rootPage, header.rootPage);
  EXPECT_EQ(Key().allocCount, header.allocCount);
  EXPECT_EQ(Key().freeHead, second);
  EXPECT_EQ(Key().freeCount, 2);
  Close();
  EXPECT_EQ(OpenCode(), kOk);
}

// Counts read from a damaged header stop a change with 10170 before it
// changes anything, where one more or one less would overflow them; the
// database opens again afterwards with the counts as they were.
TEST_F(FailedChangeTest, DamagedCountsAtTheirLimitsStopTheChange) {
  // Records 1 and 2, 2 deleted; key 1 holds entries 10..200; key 2 is empty
  // with one page on its free chain; key 3 has no pages.
  CreateAndOpen({kUniqueKey, kUniqueKey, kUniqueKey});
  uint8_t record[32] = {};
  int32_t number = 0;
  RecordAdd(file, number, record);
  RecordAdd(file, number, record);
  RecordDelete(file, 2);
  for (int n = 10; n <= 200; n += 10) Add(n);
  Add(10, 2);
  Delete(10, 2);
  const int32_t key2 = file->keys[2].slotOffset, key3 = file->keys[3].slotOffset;
  Close();
  const std::vector<uint8_t> data = Bytes("DB.DAT"), index = Bytes("DB.IX");

  struct Patch {
    const char* fileName;
    size_t offset;
    int32_t value;
  };
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    std::function<void(IsamFile*)> change;
  } cases[] = {
      {"records: freeCount at its largest", {{"DB.DAT", 4, INT32_MAX}}, [](IsamFile* f) { RecordDelete(f, 1); }},
      {"records: freeCount at its least", {{"DB.DAT", 4, INT32_MIN}},
       [](IsamFile* f) {
         int32_t n = 0;
         uint8_t r[32] = {};
         RecordAdd(f, n, r);
       }},
      {"records: allocCount at its largest", {{"DB.DAT", 0, -1}, {"DB.DAT", 8, INT32_MAX}},
       [](IsamFile* f) {
         int32_t n = 0;
         uint8_t r[32] = {};
         RecordAdd(f, n, r);
       }},
      {"key: entryCount at its largest", {{"DB.IX", 22, INT32_MAX}},
       [](IsamFile* f) { IndexAdd(f, 1, 5, KeyText(5)); }},
      {"key: entryCount at its least", {{"DB.IX", 22, INT32_MIN}},
       [](IsamFile* f) { IndexDelete(f, 1, 10, KeyText(10)); }},
      {"key: freeCount at its largest", {{"DB.IX", 4, INT32_MAX}},
       [](IsamFile* f) { IndexDelete(f, 1, 10, KeyText(10)); }},
      {"key: freeCount at its least", {{"DB.IX", static_cast<size_t>(key2) + 4, INT32_MIN}},
       [](IsamFile* f) { IndexAdd(f, 2, 5, KeyText(5)); }},
      {"key: allocCount at its largest", {{"DB.IX", static_cast<size_t>(key3) + 8, INT32_MAX}},
       [](IsamFile* f) { IndexAdd(f, 3, 5, KeyText(5)); }},
  };
  for (const Case& c : cases) {
    support::WriteFileBytes(Name("DB.DAT"), data);
    support::WriteFileBytes(Name("DB.IX"), index);
    for (const Patch& patch : c.patches) PatchLong(patch.fileName, patch.offset, patch.value);
    const std::vector<uint8_t> patchedIndex = Bytes("DB.IX");
    Reopen();
    c.change(file);
    EXPECT_EQ(IsamStatus.code, kChainCorrupt) << c.what;
    Close();
    EXPECT_EQ(Bytes("DB.IX"), patchedIndex) << c.what;
    for (const Patch& patch : c.patches)
      EXPECT_EQ(platform::ReadI32(Bytes(patch.fileName).data() + patch.offset), patch.value) << c.what;
    EXPECT_EQ(OpenCode(), kOk) << c.what;
  }
}

// A damaged tree that leads a walk back to entries it has given (here both
// children of the root are the same leaf) ends the walk with 10170 instead
// of going round again.
TEST_F(FailedChangeTest, WalkOfATreeThatLeadsBackEnds) {
  CreateAndOpen({kUniqueKey});
  std::vector<int32_t> leaves = BuildTwoLevelTree({31, 31});
  IndexPage* root = FetchPage(*file, Key().rootPage, 1);
  SetItemChild(*root, 1, leaves[0]);
  MarkPageDirty(root);
  IndexClear(file, 1);
  int32_t reference = 0;
  std::string key;
  int steps = 0;
  for (; steps < 1000; ++steps) {
    IndexNext(file, 1, reference, key);
    if (!IsamStatus.ok) break;
  }
  EXPECT_EQ(steps, 32);  // the leaf and the separator, once
  EXPECT_EQ(IsamStatus.code, kChainCorrupt);
}

}  // namespace
}  // namespace isam_test

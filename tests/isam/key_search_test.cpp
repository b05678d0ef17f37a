// Positions and codes of the key operations: what Find, Search and Next
// return, where they leave the position, and how changes keep a walk going.
#include "key_tree_fixture.h"
#include "platform/file_fault.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr KeySpec kUnique{8, 0};
constexpr KeySpec kDuplicates{8, 1};

TEST_F(KeyTreeTest, EmptyIndexReportsEachOperationsOwnCode) {
  CreateAndOpen({kUnique});
  int32_t reference = 0;
  std::string key = "A";
  IndexNext(file, 1, reference, key);
  EXPECT_EQ(IsamStatus.code, kNoNextKey);
  IndexSearch(file, 1, reference, key);
  EXPECT_EQ(IsamStatus.code, kNoKeyAtOrAfter);
  IndexFind(file, 1, reference, "A");
  EXPECT_EQ(IsamStatus.code, kKeyNotFound);
  IndexDelete(file, 1, 1, "A");
  EXPECT_EQ(IsamStatus.code, kEntryNotFound);
  EXPECT_EQ(Key().entryCount, 0);
}

TEST_F(KeyTreeTest, NextAfterTheEndStartsAgainAtTheFirst) {
  CreateAndOpen({kUnique});
  for (int number : {30, 10, 20}) Add(number);
  EXPECT_EQ(Walk(), (std::vector<std::string>{KeyText(10), KeyText(20), KeyText(30)}));
  int32_t reference = 0;
  std::string key;
  IndexNext(file, 1, reference, key);  // the walk above ended with 10250
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_EQ(key, KeyText(10));
}

TEST_F(KeyTreeTest, ShorterKeySortsFirstAndSearchFindsTheNextGreater) {
  CreateAndOpen({kUnique});
  IndexAdd(file, 1, 2, "ABC");
  IndexAdd(file, 1, 1, "AB");
  EXPECT_EQ(Walk(), (std::vector<std::string>{"AB", "ABC"}));
  int32_t reference = 0;
  IndexFind(file, 1, reference, "AB ");
  EXPECT_EQ(IsamStatus.code, kKeyNotFound);
  std::string key = "AB ";
  IndexSearch(file, 1, reference, key);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(key, "ABC");
  EXPECT_EQ(reference, 2);
  // A byte above 127 sorts after every ASCII byte.
  IndexAdd(file, 1, 3, "\x82");
  EXPECT_EQ(Walk().back(), "\x82");
}

TEST_F(KeyTreeTest, DuplicatesAreOrderedByDataReference) {
  CreateAndOpen({kDuplicates, kUnique});
  IndexAdd(file, 1, 7, "X");
  IndexAdd(file, 1, 3, "X");
  int32_t reference = 99;
  IndexFind(file, 1, reference, "X");
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(reference, 3);
  std::string key = "X";
  IndexNext(file, 1, reference, key);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(key, "X");
  EXPECT_EQ(reference, 7);

  IndexAdd(file, 1, 3, "X");
  EXPECT_EQ(IsamStatus.code, kDuplicateKey);
  IndexAdd(file, 1, 5, "X");
  EXPECT_TRUE(IsamStatus.ok);
  IndexDelete(file, 1, 4, "X");
  EXPECT_EQ(IsamStatus.code, kEntryNotFound);
  EXPECT_EQ(Key(1).entryCount, 3);

  // Without duplicates the key alone decides.
  IndexAdd(file, 2, 9, "X");
  reference = 5;
  IndexFind(file, 2, reference, "X");
  EXPECT_EQ(reference, 9);
  IndexAdd(file, 2, 4, "X");
  EXPECT_EQ(IsamStatus.code, kDuplicateKey);
  IndexDelete(file, 2, 3, "X");
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_EQ(Key(2).entryCount, 0);
}

// Data references are signed 32-bit numbers, the ends of the range included.
TEST_F(KeyTreeTest, ReferencesAtThe32BitLimitsKeepTheirOrder) {
  CreateAndOpen({kDuplicates});
  for (int32_t reference : {INT32_MAX, 1, INT32_MIN, -1}) {
    IndexAdd(file, 1, reference, "X");
    EXPECT_TRUE(IsamStatus.ok) << reference;
  }
  int32_t reference = 0;
  IndexFind(file, 1, reference, "X");  // (X, 0) sits before every record number
  EXPECT_EQ(reference, 1);
  std::string key = "X";
  std::vector<int32_t> order;
  for (IndexClear(file, 1);;) {
    IndexNext(file, 1, reference, key);
    if (!IsamStatus.ok) break;
    order.push_back(reference);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{INT32_MIN, -1, 1, INT32_MAX}));
  IndexDelete(file, 1, INT32_MIN, "X");
  IndexDelete(file, 1, INT32_MAX, "X");
  EXPECT_EQ(Key(1).entryCount, 2);
}

TEST_F(KeyTreeTest, KeysAreCutToThirtyAndCheckedAgainstTheKeyLength) {
  CreateAndOpen({kUnique, KeySpec{30, 0}});
  IndexAdd(file, 1, 1, "ABCDEFGH");
  EXPECT_TRUE(IsamStatus.ok);
  IndexAdd(file, 1, 2, "ABCDEFGHI");
  EXPECT_EQ(IsamStatus.code, kKeyTooLong);
  EXPECT_EQ(Key(1).entryCount, 1);

  std::string longKey(31, 'Z');
  IndexAdd(file, 2, 5, longKey);  // cut to 30, not refused
  EXPECT_TRUE(IsamStatus.ok);
  int32_t reference = 0;
  IndexFind(file, 2, reference, longKey);
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_EQ(reference, 5);
  EXPECT_EQ(Walk(2), (std::vector<std::string>{std::string(30, 'Z')}));

  // An exact match leaves the caller's key as it was, longer than 30 too;
  // otherwise the key found takes its place.
  std::string search = longKey;
  IndexSearch(file, 2, reference, search);
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_EQ(reference, 5);
  EXPECT_EQ(search, longKey);
  search = "A";
  IndexSearch(file, 2, reference, search);
  EXPECT_EQ(search, std::string(30, 'Z'));
}

TEST_F(KeyTreeTest, CallsAreCheckedByTheCallFrame) {
  CreateAndOpen({kUnique});
  int32_t reference = 0;
  std::string key;
  for (int keyNumber : {0, 2, 257}) {
    IndexNext(file, keyNumber, reference, key);
    EXPECT_EQ(IsamStatus.code, kKeyNumberOutOfRange) << keyNumber;
    IndexAdd(file, keyNumber, 1, "A");
    EXPECT_EQ(IsamStatus.code, kKeyNumberOutOfRange) << keyNumber;
  }
  Add(10);
  Reopen(true);
  IndexAdd(file, 1, 20, KeyText(20));
  EXPECT_EQ(IsamStatus.code, kDatabaseReadOnly);
  IndexDelete(file, 1, 10, KeyText(10));
  EXPECT_EQ(IsamStatus.code, kDatabaseReadOnly);
  IndexFind(file, 1, reference, KeyText(10));
  EXPECT_TRUE(IsamStatus.ok);
}

// A walk that deletes each entry it is given still meets every entry once:
// each step finds its way back from the deleted entry, through merges and
// root shrinks.
TEST_F(KeyTreeTest, WalkThatDeletesEveryEntryVisitsEachOnce) {
  CreateAndOpen({kUnique});
  std::vector<std::string> expected;
  for (int number = 1; number <= 3000; ++number) {
    int shuffled = number * 7919 % 3001;
    Add(shuffled);
  }
  for (int number = 1; number <= 3000; ++number) expected.push_back(KeyText(number));
  std::vector<std::string> visited;
  int32_t reference = 0;
  std::string key;
  IndexClear(file, 1);
  for (;;) {
    IndexNext(file, 1, reference, key);
    if (!IsamStatus.ok) break;
    visited.push_back(key);
    IndexDelete(file, 1, reference, key);
    ASSERT_TRUE(IsamStatus.ok) << key;
  }
  EXPECT_EQ(IsamStatus.code, kNoNextKey);
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(Key().rootPage, 0);
  ExpectSound();
}

TEST_F(KeyTreeTest, ChangesInvalidateOnlyTheirOwnKeysPosition) {
  CreateAndOpen({kUnique, kUnique});
  for (int number = 10; number <= 50; number += 10) {
    Add(number, 1);
    Add(number, 2);
  }
  int32_t reference = 0;
  std::string key;
  IndexFind(file, 1, reference, KeyText(20));
  IndexFind(file, 2, reference, KeyText(20));
  Add(25, 2);
  EXPECT_TRUE(Key(1).pathValid);
  EXPECT_FALSE(Key(2).pathValid);
  Delete(40, 1);
  EXPECT_FALSE(Key(1).pathValid);

  // Both continue after the caller's last entry, 20, in their changed trees.
  key = KeyText(20);
  reference = 20;
  IndexNext(file, 1, reference, key);
  EXPECT_EQ(key, KeyText(30));
  IndexNext(file, 1, reference, key);
  EXPECT_EQ(key, KeyText(50));
  key = KeyText(20);
  reference = 20;
  IndexNext(file, 2, reference, key);
  EXPECT_EQ(key, KeyText(25));
}

}  // namespace
}  // namespace isam_test

namespace isam_test {
namespace {

using namespace isam;

// In journal mode every change ends with its pages and key header written
// through to the index file.
TEST_F(KeyTreeTest, JournalModeWritesEachChangeThrough) {
  CreateAndOpen({KeySpec{8, 0}});
  Close();
  IsamOpen(file, Name(), false, false, true, false);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  Add(10);
  std::vector<uint8_t> index = Bytes("DB.IX");
  ASSERT_GE(index.size(), 2u * 1060);
  EXPECT_EQ(platform::ReadI32(index.data() + 16), 1);  // rootPage
  EXPECT_EQ(platform::ReadI32(index.data() + 22), 1);  // entryCount
  EXPECT_EQ(platform::ReadU16(index.data() + 1060), 1);  // page 1 holds the entry
  Delete(10);
  index = Bytes("DB.IX");
  EXPECT_EQ(platform::ReadI32(index.data() + 0), 1);   // freeHead
  EXPECT_EQ(platform::ReadI32(index.data() + 16), 0);  // rootPage
  EXPECT_EQ(platform::ReadI32(index.data() + 22), 0);  // entryCount
  IndexDelete(file, 1, 10, KeyText(10));
  EXPECT_EQ(IsamStatus.code, kEntryNotFound);
}

}  // namespace
}  // namespace isam_test

namespace isam_test {
namespace {

using namespace isam;

// A read that fails in the middle of a walk ends that step with the read's
// code; the next step finds its way back from the caller's last entry.
TEST_F(KeyTreeTest, WalkGoesOnAfterAFailedRead) {
  CreateAndOpen({KeySpec{8, 0}});
  for (int number = 1; number <= 2000; ++number) Add(number);
  Close();
  Reopen();  // no page in the stack: the next step must read
  int32_t reference = 0;
  std::string key;
  IndexNext(file, 1, reference, key);
  ASSERT_EQ(key, KeyText(1));
  for (int number = 2; number <= 40; ++number) IndexNext(file, 1, reference, key);
  ASSERT_EQ(key, KeyText(40));

  platform::ArmFileFault(1, 6, ".IX");  // invalid handle on the next index read
  DiscardPages(*file);
  std::string failedKey = key;
  int32_t failedReference = reference;
  IndexNext(file, 1, failedReference, failedKey);
  EXPECT_TRUE(platform::FileFaultFired());
  EXPECT_EQ(IsamStatus.code, kInvalidHandle);
  EXPECT_FALSE(file->keys[1].pathValid);

  IndexNext(file, 1, reference, key);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  EXPECT_EQ(key, KeyText(41));
}

}  // namespace
}  // namespace isam_test

// The checker on a sound database and on copies damaged by hand, one fault
// each: every fault must show up as a finding naming its page or record.
#include <algorithm>
#include <functional>

#include "isam/records/records.h"
#include "key_tree_fixture.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr uint32_t kPageLength = 62 * 17 + 6;  // key length 8, the only key
constexpr uint32_t kItemSize = 17;
constexpr uint32_t kRecordLength = 32;

class CheckerTest : public KeyTreeTest {
 protected:
  // Leaves 1, 2, 3 of 31 items under root 4; a deletion merges leaf 2 into
  // leaf 1, so page 2 is the free chain. Records 1..4 with 4 and 2 deleted.
  void BuildSoundDatabase() {
    CreateAndOpen({KeySpec{8, 0}});
    BuildTwoLevelTree({31, 31, 31});
    Delete(10);
    ASSERT_EQ(Key().freeHead, 2);
    uint8_t record[kRecordLength] = {};
    for (int i = 0; i < 4; ++i) {
      int32_t number = 0;
      RecordAdd(file, number, record);
    }
    RecordDelete(file, 2);
    RecordDelete(file, 4);
    ASSERT_TRUE(IsamStatus.ok);
    Close();
  }

  void Patch(const std::string& fileName, size_t offset, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> content = Bytes(fileName);
    ASSERT_LE(offset + bytes.size(), content.size());
    std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<long>(offset));
    support::WriteFileBytes(dir.path + fileName, content);
  }

  std::vector<std::string> CheckReadOnly() {
    IsamOpen(file, Name(), true, false, false, false);
    EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
    if (!IsamStatus.ok) return {"not opened"};
    return CheckDatabase(*file);
  }
};

std::vector<uint8_t> LongBytes(int32_t value) {
  std::vector<uint8_t> bytes(4);
  platform::WriteI32(bytes.data(), value);
  return bytes;
}

size_t ItemOffset(int32_t page, int item) { return page * kPageLength + 6 + (item - 1) * kItemSize; }

TEST_F(CheckerTest, SoundDatabaseHasNoFindings) {
  BuildSoundDatabase();
  EXPECT_EQ(CheckReadOnly(), std::vector<std::string>{});
}

TEST_F(CheckerTest, EachHandMadeFaultIsFound) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string finding;
  };
  const Case cases[] = {
      {"two keys out of order",
       [this] {
         // Items 1 and 2 of page 3 trade keys (the key field follows reference and child).
         std::vector<uint8_t> page = Bytes("DB.IX");
         std::vector<uint8_t> first(page.begin() + ItemOffset(3, 1) + 8, page.begin() + ItemOffset(3, 1) + 17);
         std::vector<uint8_t> second(page.begin() + ItemOffset(3, 2) + 8, page.begin() + ItemOffset(3, 2) + 17);
         Patch("DB.IX", ItemOffset(3, 1) + 8, second);
         Patch("DB.IX", ItemOffset(3, 2) + 8, first);
       },
       "key 1: page 3: items 1 and 2 out of order"},
      {"an underfilled page",
       [this] { Patch("DB.IX", 3 * kPageLength, {20, 0}); },
       "key 1: page 3: 20 items, fewer than 31"},
      {"a broken free-chain link",
       [this] { Patch("DB.IX", 2 * kPageLength, LongBytes(999)); },
       "key 1: free chain: link 999 (in page 2) outside 1..4"},
      {"a page lost from both tree and chain",
       [this] { Patch("DB.IX", 0, LongBytes(-1)); },  // the header's freeHead
       "key 1: page 2 neither in the tree nor on the free chain"},
      {"a deleted-record chain in a cycle",
       [this] { Patch("DB.DAT", 2 * kRecordLength, LongBytes(4)); },
       "data file: free chain: record 4 reached twice (the chain runs in a cycle)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    BuildSoundDatabase();
    test.damage();
    std::vector<std::string> findings = CheckReadOnly();
    EXPECT_NE(std::find(findings.begin(), findings.end(), test.finding), findings.end())
        << "findings:\n" << ::testing::PrintToString(findings);
    Close();
  }
}

// Counts, links and depths from disk are distrusted: a page naming itself
// as its child, or a count beyond 62, is a finding and no endless walk.
TEST_F(CheckerTest, DamagedTreeLinksAreReportedNotFollowed) {
  BuildSoundDatabase();
  Patch("DB.IX", ItemOffset(4, 1) + 4, LongBytes(4));  // the root's item 1 points back at the root
  Patch("DB.IX", 1 * kPageLength, {200, 0});
  std::vector<std::string> findings = CheckReadOnly();
  EXPECT_NE(std::find(findings.begin(), findings.end(), "key 1: page 4 (named by page 4) reached twice in the tree"),
            findings.end());
  EXPECT_NE(std::find(findings.begin(), findings.end(), "key 1: page 1: item count 200 above 62"), findings.end());

  // The engine's own operations refuse the damaged tree instead of reading past a page.
  int32_t reference = 0;
  std::string key;
  IndexNext(file, 1, reference, key);
  EXPECT_EQ(IsamStatus.code, kChainCorrupt);
}

}  // namespace
}  // namespace isam_test

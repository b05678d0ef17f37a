// Fault sweeps over deep trees (fault_sweep_fixture.h): one insertion that
// splits a page at every level, up to the root, and the deletion of the same
// entry, which merges them again. Every page on the way down and its
// neighbour are full, every other page holds the least a page may, 31
// items. Keys are full length and hold NUL and 0xFF bytes; the references
// are at the 32-bit limits.
#include <functional>

#include "fault_sweep_fixture.h"
#include "isam/format/index_page.h"
#include "platform/dos_error.h"

namespace isam_test {
namespace {

using namespace isam;

struct Shape {
  int keyLength;
  int levels;     // of the tree as built
  int rootItems;  // 62: the root splits too and the tree grows a level
};

class DeepTreeSweepTest : public FaultSweepTest {
 protected:
  // Key number n: its value as 4 bytes, most significant first, then NUL and
  // 0xFF bytes up to the full key length, so keys sort as their numbers.
  std::string KeyOf(uint32_t n) const {
    std::string key;
    for (int shift = 24; shift >= 0; shift -= 8) key += static_cast<char>((n >> shift) & 0xFF);
    for (size_t i = 4; i < static_cast<size_t>(shape.keyLength); ++i) key += (i % 2 == 0) ? '\0' : '\xFF';
    return key;
  }

  // Builds a subtree in key order: the children before the items that follow
  // them, the page itself last. Returns its page number.
  int32_t Build(int level, bool full) {
    int items = level == 1 ? shape.rootItems : (full ? kMaxItems : kMinItems);
    bool leaf = level == shape.levels;
    std::vector<int32_t> children;
    std::vector<uint32_t> numbers;
    for (int item = 0; item <= items; ++item) {
      // Child 0 is on the way down when this page is; child 1 is its neighbour.
      if (!leaf) children.push_back(Build(level + 1, full && item <= 1));
      if (item < items) {
        numbers.push_back(next += 4);
        entries.push_back({KeyOf(next), static_cast<int32_t>(next)});
      }
    }
    int32_t pageNumber = 0;
    IndexPage* page = NewPage(*file, 1, pageNumber);
    SetItemCount(*page, static_cast<uint16_t>(items));
    SetLeftmostChild(*page, leaf ? 0 : children[0]);
    for (int item = 1; item <= items; ++item) {
      SetItemDataReference(*page, item, static_cast<int32_t>(numbers[item - 1]));
      SetItemChild(*page, item, leaf ? 0 : children[item]);
      SetItemKey(*page, item, KeyOf(numbers[item - 1]));
    }
    MarkPageDirty(page);
    return pageNumber;
  }

  int Depth() {
    int depth = 0;
    for (int32_t page = file->keys[1].rootPage; page != 0; ++depth) page = LeftmostChild(*FetchPage(*file, page, 1));
    return depth;
  }

  void BuildDatabase() {
    KeySpec keys[10] = {{static_cast<uint8_t>(shape.keyLength), 0}};
    IsamCreate(Name(), 32, 1, keys);
    ASSERT_TRUE(IsamStatus.ok);
    IsamOpen(file, Name(), false, false, false, false);
    ASSERT_TRUE(IsamStatus.ok);
    file->keys[1].rootPage = Build(1, true);
    file->keys[1].entryCount = static_cast<int32_t>(entries.size());
    file->keys[1].headerDirty = 1;
    ASSERT_EQ(Depth(), shape.levels);
    for (const std::string& finding : CheckDatabase(*file)) ADD_FAILURE() << finding;
    IsamClose(file);
    ASSERT_TRUE(IsamStatus.ok);
  }

  // Adds the smallest key, which splits every full page on the way, deletes
  // it again, which merges them, and adds one more at the other limit.
  SweepWorkload Workload() {
    SweepWorkload sweep{{"DB"}, false, {}, {}};
    DatabaseState state;
    state.keys = {{}, entries};
    sweep.states.push_back({state});
    auto push = [&](std::function<void(IsamFile*&)> call, bool closes = false) {
      sweep.steps.push_back({0, std::move(call), closes});
      sweep.states.push_back({state});
    };
    const std::string first = KeyOf(1), second = KeyOf(2);
    state.keys[1].insert(state.keys[1].begin(), {first, INT32_MAX});
    push([=](IsamFile*& db) { IndexAdd(db, 1, INT32_MAX, first); });
    state.keys[1].erase(state.keys[1].begin());
    push([=](IsamFile*& db) { IndexDelete(db, 1, 0, first); });
    state.keys[1].insert(state.keys[1].begin(), {second, INT32_MIN});
    push([=](IsamFile*& db) { IndexAdd(db, 1, INT32_MIN, second); });
    push([](IsamFile*& db) { IsamClose(db); }, true);
    return sweep;
  }

  // The insertion grows the tree by one level exactly when the root splits,
  // taking a new page at every level; the deletion gives them back.
  void ExpectCascade() {
    std::vector<uint8_t> data = Bytes("DB.DAT"), index = Bytes("DB.IX");
    IsamOpen(file, Name(), false, false, false, false);
    ASSERT_TRUE(IsamStatus.ok);
    int32_t pages = file->keys[1].allocCount;
    IndexAdd(file, 1, INT32_MAX, KeyOf(1));
    ASSERT_TRUE(IsamStatus.ok);
    bool rootSplits = shape.rootItems == kMaxItems;
    EXPECT_EQ(Depth(), shape.levels + (rootSplits ? 1 : 0));
    EXPECT_EQ(file->keys[1].allocCount, pages + shape.levels - 1 + (rootSplits ? 2 : 0));
    IndexDelete(file, 1, 0, KeyOf(1));
    EXPECT_EQ(Depth(), shape.levels);
    EXPECT_EQ(file->keys[1].freeCount, file->keys[1].allocCount - pages);
    IsamClose(file);
    support::WriteFileBytes(Name("DB.DAT"), data);
    support::WriteFileBytes(Name("DB.IX"), index);
  }

  void SweepShape(Shape chosen) {
    shape = chosen;
    BuildDatabase();
    ExpectCascade();
    if (HasFailure()) return;
    SweepWorkload sweep = Workload();
    Sweep(sweep, FailNthFileOperation(platform::kDosGeneralFailure, kOtherFailure));
  }

  Shape shape{};
  uint32_t next = 0;
  std::vector<Entry> entries;
  IsamFile* file = nullptr;
};

// Three levels under a full root: the root splits as well, giving four.
TEST_F(DeepTreeSweepTest, RootSplitOfAThreeLevelTree) { SweepShape({30, 3, kMaxItems}); }

// Four levels: the splits climb to the root, which takes the last median.
TEST_F(DeepTreeSweepTest, CascadingSplitsOfAFourLevelTree) { SweepShape({8, 4, 1}); }

}  // namespace
}  // namespace isam_test

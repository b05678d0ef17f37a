// The exact shapes the trees must keep: where a first entry goes, how a full
// page splits, when items pass to a neighbour instead, how deletions borrow,
// merge and shrink the root.
#include <algorithm>
#include <numeric>

#include "key_tree_fixture.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr KeySpec kUniqueKey{8, 0};

// Entry numbers of a BuildTwoLevelTree layout: leaf i's items, and the
// separators between leaves, in order.
struct Layout {
  std::vector<std::vector<int>> leaves;
  // separators[i] stands between leaves[i] and leaves[i + 1].
  std::vector<int> separators;
};

// Counts up in tens in step with BuildTwoLevelTree, a separator taking its number before the leaf
// to its right. For {31, 40} leaf 0 holds 10 to 310, the separator is 320 and leaf 1 holds 330 to
// 720. If the two numbered differently, the tests would add and delete the wrong entries.
Layout NumbersOf(const std::vector<int>& leafCounts) {
  Layout layout;
  int number = 0;
  for (size_t leaf = 0; leaf < leafCounts.size(); ++leaf) {
    if (leaf > 0) layout.separators.push_back(number += 10);
    layout.leaves.emplace_back();
    for (int item = 0; item < leafCounts[leaf]; ++item) layout.leaves.back().push_back(number += 10);
  }
  return layout;
}

// Sorts its own copy, so callers may pass the numbers in any order, as AllNumbers returns them.
// The result compares directly with a page's keys or with Walk.
std::vector<std::string> Texts(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::string> texts;
  for (int number : numbers) texts.push_back(KeyText(number));
  return texts;
}

std::vector<int> AllNumbers(const Layout& layout) {
  std::vector<int> numbers = layout.separators;
  for (const auto& leaf : layout.leaves) numbers.insert(numbers.end(), leaf.begin(), leaf.end());
  return numbers;
}

// Entry 320, the 32nd of the 63, moves up alone: page 1 keeps the 31 below it, page 2 takes the 31
// above it, and page 3 becomes the root over both.
TEST_F(KeyTreeTest, FirstEntryMakesPageOneTheRootAndThe63rdSplitsIt) {
  CreateAndOpen({kUniqueKey});
  Add(10);
  EXPECT_EQ(Key().rootPage, 1);
  PageView root = View(1);
  EXPECT_EQ(root.count, 1);
  EXPECT_EQ(root.leftmost, 0);

  for (int number = 20; number <= 620; number += 10) Add(number);
  EXPECT_EQ(Key().rootPage, 1);
  EXPECT_EQ(View(1).count, 62);

  Add(630);
  EXPECT_EQ(Key().rootPage, 3);
  EXPECT_EQ(Key().allocCount, 3);
  root = View(3);
  ASSERT_EQ(root.count, 1);
  EXPECT_EQ(root.leftmost, 1);
  EXPECT_EQ(root.children[0], 2);
  EXPECT_EQ(root.keys[0], KeyText(320));
  PageView left = View(1), right = View(2);
  EXPECT_EQ(left.count, 31);
  EXPECT_EQ(left.keys.front(), KeyText(10));
  EXPECT_EQ(left.keys.back(), KeyText(310));
  EXPECT_EQ(right.count, 31);
  EXPECT_EQ(right.keys.front(), KeyText(330));
  EXPECT_EQ(right.keys.back(), KeyText(630));
  EXPECT_EQ(Key().entryCount, 63);
  ExpectSound();
}

// A full root page takes one more entry after item R: the 63 divide 31,
// median, 31, the median being old item 31, the new entry, or old item 32.
TEST_F(KeyTreeTest, SplitTakesTheMedianOfTheSixtyThree) {
  struct Case {
    int position;
    int median;
  };
  // The added number is 55, 315 or 505, and the median is the 32nd of the sorted 63. 55 moves the
  // later items one place along, so 310 becomes the 32nd; 315 lands on that place itself; 505
  // comes after it and leaves 320 there.
  for (Case split : {Case{5, 310}, Case{31, 315}, Case{50, 320}}) {
    SCOPED_TRACE(split.position);
    CreateAndOpen({kUniqueKey});
    std::vector<int> numbers;
    for (int number = 10; number <= 620; number += 10) {
      Add(number);
      numbers.push_back(number);
    }
    int added = split.position * 10 + 5;
    Add(added);
    numbers.push_back(added);
    std::sort(numbers.begin(), numbers.end());

    PageView root = View(Key().rootPage);
    ASSERT_EQ(root.count, 1);
    EXPECT_EQ(root.keys[0], KeyText(split.median));
    PageView left = View(root.leftmost), right = View(root.children[0]);
    // Index 31 is the median, which now stands in the root only, so the leaves hold indexes 0 to
    // 30 and 32 to 62.
    EXPECT_EQ(left.keys, Texts({numbers.begin(), numbers.begin() + 31}));
    EXPECT_EQ(right.keys, Texts({numbers.begin() + 32, numbers.end()}));
    ExpectSound();
    Close();
    // Reopen and TearDown close any file that is not null, so the pointer is cleared once its
    // database is closed.
    file = nullptr;
  }
}

// The full leaf with its new entry, the separator and the neighbour's items are shared out evenly:
// 63 + 1 + 40 make 104, one becomes the new separator, and the other 103 divide into 52 and 51,
// the larger part staying with the leaf that took the entry. Only one neighbour is considered;
// when it is full, the leaf splits into 31 and 31.
TEST_F(KeyTreeTest, FullLeafPassesItemsToANeighbourBeforeSplitting) {
  struct Case {
    const char* name;
    std::vector<int> leaves;
    size_t into;                  // the full leaf that takes the entry
    std::vector<int> afterwards;  // leaf counts after the add
    int newPages;
  };
  const Case cases[] = {
      {"right neighbour with room", {62, 40}, 0, {52, 51}, 0},
      {"last child uses its left neighbour", {40, 62}, 1, {51, 52}, 0},
      {"left neighbour full: split, however much room further away", {40, 62, 62}, 2, {40, 62, 31}, 1},
      {"right neighbour full: split, the left one is not tried", {40, 62, 62}, 1, {40, 31, 62}, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CreateAndOpen({kUniqueKey});
    std::vector<int32_t> leaves = BuildTwoLevelTree(test.leaves);
    Layout layout = NumbersOf(test.leaves);
    int32_t allocated = Key().allocCount;
    // The separator between the leaf and the neighbour it may pass items to. It has the leaf's own
    // index, except that the last child has no right neighbour and uses the last separator: into 1
    // of two leaves gives index 0.
    int32_t oldSeparator = View(Key().rootPage).references[std::min<size_t>(test.into, test.leaves.size() - 2)];

    int added = layout.leaves[test.into].front() + 5;
    Add(added);
    // Looks only at the pages built beforehand; the page a split adds shows in allocCount, the
    // root's count and Walk.
    for (size_t leaf = 0; leaf < leaves.size(); ++leaf) EXPECT_EQ(View(leaves[leaf]).count, test.afterwards[leaf]);
    EXPECT_EQ(Key().allocCount, allocated + test.newPages);
    PageView root = View(Key().rootPage);
    EXPECT_EQ(root.count, static_cast<int>(test.leaves.size()) - 1 + test.newPages);
    if (test.newPages == 0) {
      EXPECT_NE(root.references[std::min<size_t>(test.into, test.leaves.size() - 2)], oldSeparator);
    }

    std::vector<int> numbers = AllNumbers(layout);
    numbers.push_back(added);
    EXPECT_EQ(Walk(), Texts(numbers));
    ExpectSound();
    Close();
    file = nullptr;
  }
}

// A leaf left with 30 items is refilled. Beside a neighbour of 40 there are 30 + 1 + 40 = 71 items
// with the separator; one separates again and 35 go to each leaf. Beside a neighbour of 31 there
// are 30 + 1 + 31 = 62, which fill one page exactly, so the two merge.
TEST_F(KeyTreeTest, DeletionBorrowsMergesAndShrinksTheRoot) {
  struct Case {
    const char* name;
    std::vector<int> leaves;
    int leaf, item;               // the entry deleted: leaf's item (0-based); leaf -1 = separator `item`
    std::vector<int> afterwards;  // leaf counts, 0 for a freed leaf
    int rootLeaf;                 // the leaf that became the root, -1 when the root stays
    int freePages;
  };
  const Case cases[] = {
      {"borrow from a right neighbour of 40", {31, 40}, 0, 0, {35, 35}, -1, 0},
      {"borrow from a right neighbour of 62", {31, 62}, 0, 0, {46, 46}, -1, 0},
      {"last child borrows from its left neighbour", {33, 31}, 1, 0, {32, 31}, -1, 0},
      {"merge with the right neighbour", {31, 31, 31}, 0, 0, {62, 0, 31}, -1, 1},
      {"merge empties the root, the merged page becomes the root", {31, 31}, 0, 5, {62, 0}, 0, 2},
      {"last child merges into its left neighbour", {31, 31, 31}, 2, 30, {31, 62, 0}, -1, 1},
      {"separator replaced by its predecessor", {40, 40}, -1, 0, {39, 40}, -1, 0},
      {"predecessor leaves its leaf short, which borrows", {31, 40}, -1, 0, {35, 35}, -1, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CreateAndOpen({kUniqueKey});
    std::vector<int32_t> leaves = BuildTwoLevelTree(test.leaves);
    int32_t oldRoot = Key().rootPage;
    Layout layout = NumbersOf(test.leaves);
    int deleted = test.leaf < 0 ? layout.separators[test.item] : layout.leaves[test.leaf][test.item];
    Delete(deleted);

    for (size_t leaf = 0; leaf < leaves.size(); ++leaf) {
      // A 0 marks a freed page, which has no item count to compare.
      if (test.afterwards[leaf] != 0) {
        EXPECT_EQ(View(leaves[leaf]).count, test.afterwards[leaf]) << "leaf " << leaf;
      }
    }
    EXPECT_EQ(Key().rootPage, test.rootLeaf < 0 ? oldRoot : leaves[test.rootLeaf]);
    EXPECT_EQ(Key().freeCount, test.freePages);
    if (test.rootLeaf >= 0) {
      // Two pages were freed, the leaf merged away and the emptied root, and the old root must
      // head the list.
      EXPECT_EQ(Key().freeHead, oldRoot);
    }

    std::vector<int> numbers = AllNumbers(layout);
    numbers.erase(std::find(numbers.begin(), numbers.end(), deleted));
    EXPECT_EQ(Walk(), Texts(numbers));
    ExpectSound();
    Close();
    file = nullptr;
  }
}

// Root page 0 stands for a tree without pages and free head -1 for an empty free list. The second
// add takes page 1 back from that list, so allocCount stays at 1.
TEST_F(KeyTreeTest, DeletingTheOnlyEntryFreesTheRootForTheNextAdd) {
  CreateAndOpen({kUniqueKey});
  Add(10);
  Delete(10);
  EXPECT_EQ(Key().rootPage, 0);
  EXPECT_EQ(Key().freeHead, 1);
  EXPECT_EQ(Key().freeCount, 1);
  EXPECT_EQ(Key().entryCount, 0);
  ExpectSound();

  Add(20);
  EXPECT_EQ(Key().rootPage, 1);
  EXPECT_EQ(Key().freeHead, -1);
  EXPECT_EQ(Key().freeCount, 0);
  EXPECT_EQ(Key().allocCount, 1);
  ExpectSound();
}

}  // namespace
}  // namespace isam_test

/*
 * Drives one open database for the key tree tests and turns its pages into plain values they can
 * compare. CreateAndOpen comes first, since the other helpers work on the file it opens. From
 * there a test grows a tree through Add and Delete, or has BuildTwoLevelTree write the pages
 * directly, and then reads the outcome with View, Walk and ExpectSound. The engine reports through
 * the global IsamStatus, which the helpers check after their calls.
 */
#include "key_tree_fixture.h"

#include <cstdio>

namespace isam_test {

using namespace isam;

std::string KeyText(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "K%06d", number);
  return text;
}

// The database is closed before the base class takes down its own part.
void KeyTreeTest::TearDown() {
  if (file != nullptr) IsamClose(file);
  EngineTest::TearDown();
}

void KeyTreeTest::CreateAndOpen(std::vector<KeySpec> keys) {
  KeySpec table[10] = {};
  for (size_t i = 0; i < keys.size() && i < 10; ++i) table[i] = keys[i];
  IsamCreate(Name(), 32, static_cast<uint16_t>(keys.size()), table);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  Reopen();
}

void KeyTreeTest::Reopen(bool readOnly) {
  if (file != nullptr) Close();
  IsamOpen(file, Name(), readOnly, false, false, false);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
}

void KeyTreeTest::Close() {
  IsamClose(file);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
}

// Copies the items out of the page, so a view keeps showing the page as it was when later calls
// change it. An unreadable page fails the test and gives an empty view.
PageView KeyTreeTest::View(int32_t page, int keyNumber) {
  PageView view;
  ResetStatus();  // the page stack works only on a good status
  IndexPage* bytes = FetchPage(*file, page, keyNumber);
  if (bytes == nullptr) {
    ADD_FAILURE() << "page " << page << " unreadable: " << IsamStatus.code;
    return view;
  }
  view.count = ItemCount(*bytes);
  view.leftmost = LeftmostChild(*bytes);
  // Items count from 1, while the vectors count from 0. The second bound keeps a count above
  // kMaxItems from leading past the page's items; view.count still shows it.
  for (int item = 1; item <= view.count && item <= kMaxItems; ++item) {
    view.keys.emplace_back(ItemKey(*bytes, item));
    view.references.push_back(ItemDataReference(*bytes, item));
    view.children.push_back(ItemChild(*bytes, item));
  }
  return view;
}

// Bypasses IndexAdd, so the leaves get exactly the counts asked for, with no split or sharing out.
// {31, 40} gives a root holding 320 and an entryCount of 72. leafCounts must not be empty, because
// leaves[0] becomes the root's leftmost child.
std::vector<int32_t> KeyTreeTest::BuildTwoLevelTree(const std::vector<int>& leafCounts) {
  std::vector<int32_t> leaves;
  std::vector<int> separators;
  int number = 0;
  int entries = 0;
  for (size_t leaf = 0; leaf < leafCounts.size(); ++leaf) {
    if (leaf > 0) separators.push_back(number += 10);
    int32_t pageNumber = 0;
    IndexPage* page = NewPage(*file, 1, pageNumber);
    SetItemCount(*page, static_cast<uint16_t>(leafCounts[leaf]));
    SetLeftmostChild(*page, 0);
    for (int item = 1; item <= leafCounts[leaf]; ++item) {
      number += 10;
      SetItemDataReference(*page, item, number);
      SetItemChild(*page, item, 0);
      SetItemKey(*page, item, KeyText(number));
    }
    MarkPageDirty(page);
    leaves.push_back(pageNumber);
    entries += leafCounts[leaf];
  }
  int32_t rootNumber = 0;
  IndexPage* root = NewPage(*file, 1, rootNumber);
  SetItemCount(*root, static_cast<uint16_t>(separators.size()));
  SetLeftmostChild(*root, leaves[0]);
  for (size_t item = 1; item <= separators.size(); ++item) {
    SetItemDataReference(*root, static_cast<int>(item), separators[item - 1]);
    // Item i has the leaf to its right as child: item 1 leads to leaves[1], as leaves[0] is the
    // leftmost child.
    SetItemChild(*root, static_cast<int>(item), leaves[item]);
    SetItemKey(*root, static_cast<int>(item), KeyText(separators[item - 1]));
  }
  MarkPageDirty(root);
  // No insertion ran to keep the key's descriptor up to date, so it is set by hand; separators
  // count as entries too.
  file->keys[1].rootPage = rootNumber;
  file->keys[1].entryCount = entries + static_cast<int>(separators.size());
  file->keys[1].headerDirty = 1;
  return leaves;
}

void KeyTreeTest::Add(int number, int keyNumber) {
  IndexAdd(file, keyNumber, number, KeyText(number));
  EXPECT_TRUE(IsamStatus.ok) << "add " << number << ": " << IsamStatus.code;
}

void KeyTreeTest::Delete(int number, int keyNumber) {
  IndexDelete(file, keyNumber, number, KeyText(number));
  EXPECT_TRUE(IsamStatus.ok) << "delete " << number << ": " << IsamStatus.code;
}

std::vector<std::string> KeyTreeTest::Walk(int keyNumber) {
  std::vector<std::string> keys;
  for (const auto& entry : KeyEntries(file, keyNumber)) keys.push_back(entry.first);
  return keys;
}

void KeyTreeTest::ExpectSound() {
  std::vector<std::string> findings = CheckDatabase(*file);
  for (const std::string& finding : findings) ADD_FAILURE() << finding;
}

}  // namespace isam_test

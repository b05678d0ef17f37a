#pragma once
// Fixtures for the key B-tree tests: a database with keys of chosen lengths,
// trees of exact shapes built page by page, and a view of a page's items.
#include <cstdint>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "isam/check/checker.h"
#include "isam/btree/key_delete.h"
#include "isam/btree/key_insert.h"
#include "isam/btree/key_search.h"

namespace isam_test {

// "K" and the number as six digits: keys sort as their numbers.
std::string KeyText(int number);

struct PageView {
  int count = 0;
  int32_t leftmost = 0;
  std::vector<std::string> keys;
  std::vector<int32_t> references;
  std::vector<int32_t> children;
};

class KeyTreeTest : public EngineTest {
 protected:
  void TearDown() override;

  // Creates DB with the given keys (record length 32) and opens it.
  void CreateAndOpen(std::vector<isam::KeySpec> keys);
  void Reopen(bool readOnly = false);
  void Close();

  PageView View(int32_t page, int keyNumber = 1);
  const isam::KeyDescriptor& Key(int keyNumber = 1) const { return file->keys[keyNumber]; }

  // A two-level tree of key 1 built page by page: leaves with the given item
  // counts under one root. Entries are KeyText(10, 20, 30 ...) in order with
  // their number as reference, so every gap takes new keys. Returns the leaf
  // page numbers; the root is the page after them.
  std::vector<int32_t> BuildTwoLevelTree(const std::vector<int>& leafCounts);

  // Adds or deletes KeyText(number) with reference number; expects success.
  void Add(int number, int keyNumber = 1);
  void Delete(int number, int keyNumber = 1);

  // Every entry of the key in IndexNext order, as KeyText numbers.
  std::vector<std::string> Walk(int keyNumber = 1);

  void ExpectSound();

  isam::IsamFile* file = nullptr;
};

}  // namespace isam_test

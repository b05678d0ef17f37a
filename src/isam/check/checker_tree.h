#pragma once
// The parts of the checker: one key's tree walk (checker_tree.cpp), and the
// chains and page accounting (checker.cpp).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "isam/format/isam_file.h"

namespace isam {

// Where the checker has met a page of a key.
enum class PagePlace : uint8_t { unseen, tree, freeChain };

struct KeyCheck {
  IsamFile& file;
  int keyNumber;
  int32_t pageLimit;  // pages that may be examined: allocCount, cut to the file
  std::vector<PagePlace> places;  // indexed by page number
  std::vector<std::string>& findings;
  int64_t entries = 0;
  int leafDepth = 0;  // 0 until the first leaf is met
  // When given, every entry of every page the walk could read, in walk order.
  std::vector<std::pair<std::string, int32_t>>* entriesRead = nullptr;
};

// "key K: " and the text.
void AddKeyFinding(KeyCheck& check, const std::string& text);

// Walks the tree from rootPage, marking its pages and counting its entries.
void CheckTree(KeyCheck& check);

}  // namespace isam

// The checker's walk of one key's tree. Each page is copied out of its frame
// before the walk goes deeper, since fetching a child may reuse the frame.
#include <optional>
#include <string>
#include <vector>

#include "isam/btree/key_compare.h"
#include "isam/check/checker_tree.h"
#include "isam/format/status.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {

struct Entry {
  std::string key;
  int32_t reference = 0;
};

// The entries a subtree must lie between; none on an open side.
struct Range {
  std::optional<Entry> low, high;
};

struct PageCopy {
  int32_t leftmost = 0;
  std::vector<Entry> entries;
  std::vector<int32_t> children;
};

constexpr size_t kKeyLengthOffset = 8;  // of an item: after reference and child

std::string PageName(int32_t pageNumber) { return "page " + std::to_string(pageNumber); }

bool Before(const KeyCheck& check, const Entry& a, const Entry& b) {
  bool duplicates = check.file.keys[check.keyNumber].allowDuplicates != 0;
  return CompareEntries(a.key, a.reference, b.key, b.reference, duplicates) < 0;
}

// Fetches the page and copies it; a page that cannot be read or holds more
// than 62 items is a finding and is not looked into.
std::optional<PageCopy> CopyPage(KeyCheck& check, int32_t pageNumber) {
  IndexPage* page = FetchPage(check.file, pageNumber, check.keyNumber);
  if (page == nullptr) {
    AddKeyFinding(check, PageName(pageNumber) + ": cannot be read (status " + std::to_string(IsamStatus.code) + ")");
    ResetStatus();
    return std::nullopt;
  }
  int count = ItemCount(*page);
  if (count > kMaxItems) {
    AddKeyFinding(check, PageName(pageNumber) + ": item count " + std::to_string(count) + " above 62");
    return std::nullopt;
  }
  PageCopy copy;
  copy.leftmost = LeftmostChild(*page);
  for (int item = 1; item <= count; ++item) {
    copy.entries.push_back({std::string(ItemKey(*page, item)), ItemDataReference(*page, item)});
    copy.children.push_back(ItemChild(*page, item));
  }
  // The length byte as stored, which ItemKey does not read beyond 30.
  for (int item = 1; item <= count; ++item) {
    int length = ItemAddress(*page, item)[kKeyLengthOffset];
    if (length > check.file.keys[check.keyNumber].keyLength)
      AddKeyFinding(check, PageName(pageNumber) + ": item " + std::to_string(item) + " has a key of " +
                               std::to_string(length) + " characters, longer than the key length");
  }
  return copy;
}

void CheckOrder(KeyCheck& check, int32_t pageNumber, const PageCopy& page, const Range& range) {
  const auto& entries = page.entries;
  for (size_t i = 1; i < entries.size(); ++i)
    if (!Before(check, entries[i - 1], entries[i]))
      AddKeyFinding(check, PageName(pageNumber) + ": items " + std::to_string(i) + " and " + std::to_string(i + 1) +
                               " out of order");
  if (entries.empty()) return;
  if (range.low && !Before(check, *range.low, entries.front()))
    AddKeyFinding(check, PageName(pageNumber) + ": item 1 not after the separator above it");
  if (range.high && !Before(check, entries.back(), *range.high))
    AddKeyFinding(check, PageName(pageNumber) + ": item " + std::to_string(entries.size()) +
                             " not before the separator above it");
}

void WalkPage(KeyCheck& check, int32_t pageNumber, int32_t parent, int depth, const Range& range) {
  std::string from = parent == 0 ? "the key header" : PageName(parent);
  if (pageNumber < 1 || pageNumber > check.pageLimit) {
    AddKeyFinding(check, PageName(pageNumber) + " (named by " + from + ") outside 1.." +
                             std::to_string(check.pageLimit));
    return;
  }
  if (check.places[pageNumber] != PagePlace::unseen) {
    AddKeyFinding(check, PageName(pageNumber) + " (named by " + from + ") reached twice in the tree");
    return;
  }
  check.places[pageNumber] = PagePlace::tree;
  if (depth > kMaxPathDepth) {
    AddKeyFinding(check, PageName(pageNumber) + ": tree deeper than 8 levels");
    return;
  }
  std::optional<PageCopy> copy = CopyPage(check, pageNumber);
  if (!copy) return;
  const PageCopy& page = *copy;
  int count = static_cast<int>(page.entries.size());
  if (check.entriesRead != nullptr)
    for (const Entry& entry : page.entries) check.entriesRead->emplace_back(entry.key, entry.reference);
  check.entries += count;
  if (depth == 1 && count == 0) AddKeyFinding(check, "root " + PageName(pageNumber) + " holds no items");
  if (depth > 1 && count < kMinItems)
    AddKeyFinding(check, PageName(pageNumber) + ": " + std::to_string(count) + " items, fewer than 31");
  CheckOrder(check, pageNumber, page, range);

  if (page.leftmost == 0) {
    for (int item = 1; item <= count; ++item)
      if (page.children[item - 1] != 0)
        AddKeyFinding(check, PageName(pageNumber) + ": leaf whose item " + std::to_string(item) + " has a child");
    if (check.leafDepth == 0) check.leafDepth = depth;
    if (depth != check.leafDepth)
      AddKeyFinding(check, PageName(pageNumber) + ": leaf at depth " + std::to_string(depth) + ", other leaves at " +
                               std::to_string(check.leafDepth));
    return;
  }
  for (int item = 0; item <= count; ++item) {
    int32_t child = item == 0 ? page.leftmost : page.children[item - 1];
    if (child == 0) {
      AddKeyFinding(check, PageName(pageNumber) + ": inner page whose item " + std::to_string(item) + " has no child");
      continue;
    }
    Range childRange;
    childRange.low = item == 0 ? range.low : std::optional<Entry>(page.entries[item - 1]);
    childRange.high = item == count ? range.high : std::optional<Entry>(page.entries[item]);
    WalkPage(check, child, pageNumber, depth + 1, childRange);
  }
}

}  // namespace

void CheckTree(KeyCheck& check) {
  const KeyDescriptor& key = check.file.keys[check.keyNumber];
  if (key.rootPage != 0) WalkPage(check, key.rootPage, 0, 1, Range{});
  if (check.entries != key.entryCount)
    AddKeyFinding(check, "entryCount " + std::to_string(key.entryCount) + ", the tree holds " +
                             std::to_string(check.entries) + " entries");
}

}  // namespace isam

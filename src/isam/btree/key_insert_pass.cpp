// Passing items to a neighbour before a full page is split: the full page,
// the separator in the parent and the neighbour's items form one sequence C,
// whose element K goes up as the new separator; the left page of the pair
// takes C[1..K-1], the right page C[K+1..n].
#include <algorithm>
#include <array>

#include "isam/btree/key_insert_pass.h"
#include "isam/format/status.h"
#include "isam/pager/page_stack.h"

namespace isam {

void CombineWithInsertItem(const IndexPage& page, int position, const ItemBytes& item, ItemBytes* combined) {
  ReadItems(page, 1, position, combined);
  combined[position] = item;
  ReadItems(page, position + 1, kMaxItems - position, combined + position + 1);
}

namespace {

// Rewrites one page of the pair with `count` items of C and, when given, a
// new leftmost child.
bool RewritePage(Insertion& insertion, int32_t pageNumber, const ItemBytes* items, int count, const int32_t* leftmost) {
  IndexPage* page = FetchTreePage(insertion.file, insertion.keyNumber, pageNumber);
  if (page == nullptr) return false;
  SetItemCount(*page, static_cast<uint16_t>(count));
  if (leftmost != nullptr) SetLeftmostChild(*page, *leftmost);
  WriteItems(*page, 1, items, count);
  MarkPageDirty(page);
  return true;
}

}  // namespace

PassResult PassToNeighbour(Insertion& insertion, const FullPage& full) {
  if (full.parent == 0) return PassResult::declined;
  IsamFile& file = insertion.file;
  int keyNumber = insertion.keyNumber;

  IndexPage* parent = FetchTreePage(file, keyNumber, full.parent);
  if (parent == nullptr) return PassResult::failed;
  int parentCount = ItemCount(*parent);
  int i = full.positionInParent;
  bool right = i < parentCount;
  int separatorIndex = right ? i + 1 : i;
  if (separatorIndex < 1 || separatorIndex > parentCount) {
    SetFailure(kTreeCorrupt);
    return PassResult::failed;
  }
  int32_t neighbourNumber = right ? ItemChild(*parent, i + 1) : (i == 1 ? LeftmostChild(*parent) : ItemChild(*parent, i - 1));
  ItemBytes separator = ReadItem(*parent, separatorIndex);

  IndexPage* neighbour = FetchTreePage(file, keyNumber, neighbourNumber);
  if (neighbour == nullptr) return PassResult::failed;
  int s = ItemCount(*neighbour);
  if (s >= kMaxItems) return PassResult::declined;
  parent = FetchTreePage(file, keyNumber, full.parent);
  if (parent == nullptr) return PassResult::failed;
  JournalPageOnce(insertion.journal, full.parent, parent);
  neighbour = FetchTreePage(file, keyNumber, neighbourNumber);
  if (neighbour == nullptr) return PassResult::failed;
  JournalPageOnce(insertion.journal, neighbourNumber, neighbour);
  int32_t neighbourLeftmost = LeftmostChild(*neighbour);
  std::array<ItemBytes, kMaxItems> neighbourItems;
  ReadItems(*neighbour, 1, s, neighbourItems.data());

  IndexPage* page = FetchTreePage(file, keyNumber, full.page);
  if (page == nullptr) return PassResult::failed;
  int32_t pageLeftmost = LeftmostChild(*page);
  std::array<ItemBytes, kMaxItems + 1> pageItems;
  CombineWithInsertItem(*page, full.position, insertion.item, pageItems.data());

  // C and its length n = s + 64; the old separator sits between the pages.
  std::array<ItemBytes, 2 * kMaxItems + 1> sequence;
  int n = s + kMaxItems + 2;
  int oldSeparatorAt = right ? kMaxItems + 1 : s;  // 0-based
  if (right) {
    std::copy(pageItems.begin(), pageItems.end(), sequence.begin());
    std::copy(neighbourItems.begin(), neighbourItems.begin() + s, sequence.begin() + kMaxItems + 2);
  } else {
    std::copy(neighbourItems.begin(), neighbourItems.begin() + s, sequence.begin());
    std::copy(pageItems.begin(), pageItems.end(), sequence.begin() + s + 1);
  }
  sequence[oldSeparatorAt] = separator;

  int32_t leftNumber = right ? full.page : neighbourNumber;
  int32_t rightNumber = right ? neighbourNumber : full.page;
  SetItemBytesChild(sequence[oldSeparatorAt], right ? neighbourLeftmost : pageLeftmost);
  int k = right ? n / 2 + 1 : (n + 1) / 2;  // 1-based
  ItemBytes newSeparator = sequence[k - 1];
  int32_t rightLeftmost = ItemBytesChild(newSeparator);
  SetItemBytesChild(newSeparator, rightNumber);

  if (!RewritePage(insertion, leftNumber, sequence.data(), k - 1, nullptr)) return PassResult::failed;
  if (!RewritePage(insertion, rightNumber, sequence.data() + k, n - k, &rightLeftmost)) return PassResult::failed;
  parent = FetchTreePage(file, keyNumber, full.parent);
  if (parent == nullptr) return PassResult::failed;
  WriteItem(*parent, separatorIndex, newSeparator);
  MarkPageDirty(parent);
  insertion.passUp = false;
  return PassResult::passed;
}

}  // namespace isam

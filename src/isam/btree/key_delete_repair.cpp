// Repairing a page left with 30 items after a deletion. With k = (s - 30) div 2
// for a neighbour of s items: k > 0 borrows, the separator coming down and
// the neighbour's k-th item nearest the pair going up, so the child ends with
// 30 + k items and the neighbour with s - k; k = 0 merges the child, the
// separator and the neighbour's 31 items into one page of 62 and frees the
// other page.
#include <algorithm>
#include <array>

#include "isam/btree/key_delete_repair.h"
#include "isam/format/status.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {

// The pages of a repair as read before any of them changes.
struct RepairPages {
  int32_t parent, child, neighbour;
  int separatorIndex;
  ItemBytes separator;
  int parentCount;
  int childCount, neighbourCount;
  int32_t childLeftmost, neighbourLeftmost;
  std::array<ItemBytes, kMaxItems> childItems, neighbourItems;
};

bool ReadRepairPages(Deletion& deletion, int32_t parentNumber, int position, int32_t childNumber, RepairPages& pages,
                     bool& right) {
  IsamFile& file = deletion.file;
  int keyNumber = deletion.keyNumber;
  IndexPage* parent = FetchTreePage(file, keyNumber, parentNumber);
  if (parent == nullptr) return false;
  pages.parent = parentNumber;
  pages.child = childNumber;
  pages.parentCount = ItemCount(*parent);
  right = position < pages.parentCount;
  pages.separatorIndex = right ? position + 1 : position;
  if (pages.separatorIndex < 1 || pages.separatorIndex > pages.parentCount) {
    SetFailure(kTreeCorrupt);
    return false;
  }
  pages.neighbour = right ? ItemChild(*parent, position + 1)
                          : (position == 1 ? LeftmostChild(*parent) : ItemChild(*parent, position - 1));
  pages.separator = ReadItem(*parent, pages.separatorIndex);
  JournalPageOnce(deletion.journal, parentNumber, parent);

  IndexPage* child = FetchTreePage(file, keyNumber, childNumber);
  if (child == nullptr) return false;
  JournalPageOnce(deletion.journal, childNumber, child);
  pages.childCount = ItemCount(*child);
  pages.childLeftmost = LeftmostChild(*child);
  ReadItems(*child, 1, pages.childCount, pages.childItems.data());

  IndexPage* neighbour = FetchTreePage(file, keyNumber, pages.neighbour);
  if (neighbour == nullptr) return false;
  JournalPageOnce(deletion.journal, pages.neighbour, neighbour);
  pages.neighbourCount = ItemCount(*neighbour);
  pages.neighbourLeftmost = LeftmostChild(*neighbour);
  ReadItems(*neighbour, 1, pages.neighbourCount, pages.neighbourItems.data());
  return true;
}

// Writes a page anew from a run of items and its leftmost child.
bool RewritePage(Deletion& deletion, int32_t pageNumber, int32_t leftmost, const ItemBytes* items, int count) {
  IndexPage* page = FetchTreePage(deletion.file, deletion.keyNumber, pageNumber);
  if (page == nullptr) return false;
  SetItemCount(*page, static_cast<uint16_t>(count));
  SetLeftmostChild(*page, leftmost);
  WriteItems(*page, 1, items, count);
  MarkPageDirty(page);
  return true;
}

// The parent either takes a new separator in place of the old one, or, after
// a merge, loses the separator.
bool UpdateParent(Deletion& deletion, const RepairPages& pages, const ItemBytes* newSeparator) {
  IndexPage* parent = FetchTreePage(deletion.file, deletion.keyNumber, pages.parent);
  if (parent == nullptr) return false;
  if (newSeparator != nullptr)
    WriteItem(*parent, pages.separatorIndex, *newSeparator);
  else
    RemoveItem(*parent, pages.separatorIndex);
  MarkPageDirty(parent);
  deletion.underflow = newSeparator == nullptr && ItemCount(*parent) < kMinItems;
  return true;
}

void Release(Deletion& deletion, int32_t pageNumber) {
  IndexPage* page = FetchTreePage(deletion.file, deletion.keyNumber, pageNumber);
  if (page != nullptr) FreePage(page);
}

// The neighbour is on the right: the run is child, separator, neighbour.
void RepairFromRight(Deletion& deletion, RepairPages& p, int k) {
  std::array<ItemBytes, kMaxItems> merged;
  int c = p.childCount;
  std::copy(p.childItems.begin(), p.childItems.begin() + c, merged.begin());
  merged[c] = p.separator;
  SetItemBytesChild(merged[c], p.neighbourLeftmost);
  if (k > 0) {
    std::copy(p.neighbourItems.begin(), p.neighbourItems.begin() + (k - 1), merged.begin() + c + 1);
    ItemBytes up = p.neighbourItems[k - 1];
    int32_t neighbourLeftmost = ItemBytesChild(up);
    SetItemBytesChild(up, p.neighbour);
    if (!RewritePage(deletion, p.child, p.childLeftmost, merged.data(), c + k)) return;
    if (!RewritePage(deletion, p.neighbour, neighbourLeftmost, p.neighbourItems.data() + k, p.neighbourCount - k))
      return;
    UpdateParent(deletion, p, &up);
    return;
  }
  std::copy(p.neighbourItems.begin(), p.neighbourItems.begin() + p.neighbourCount, merged.begin() + c + 1);
  if (!RewritePage(deletion, p.child, p.childLeftmost, merged.data(), c + 1 + p.neighbourCount)) return;
  if (UpdateParent(deletion, p, nullptr)) Release(deletion, p.neighbour);
}

// The neighbour is on the left: the run is neighbour, separator, child.
void RepairFromLeft(Deletion& deletion, RepairPages& p, int k) {
  std::array<ItemBytes, kMaxItems> merged;
  int s = p.neighbourCount;
  int c = p.childCount;
  ItemBytes down = p.separator;
  SetItemBytesChild(down, p.childLeftmost);
  if (k > 0) {
    std::copy(p.neighbourItems.begin() + (s - k + 1), p.neighbourItems.begin() + s, merged.begin());
    merged[k - 1] = down;
    std::copy(p.childItems.begin(), p.childItems.begin() + c, merged.begin() + k);
    ItemBytes up = p.neighbourItems[s - k];
    int32_t childLeftmost = ItemBytesChild(up);
    SetItemBytesChild(up, p.child);
    if (!RewritePage(deletion, p.child, childLeftmost, merged.data(), c + k)) return;
    if (!RewritePage(deletion, p.neighbour, p.neighbourLeftmost, p.neighbourItems.data(), s - k)) return;
    UpdateParent(deletion, p, &up);
    return;
  }
  std::copy(p.neighbourItems.begin(), p.neighbourItems.begin() + s, merged.begin());
  merged[s] = down;
  std::copy(p.childItems.begin(), p.childItems.begin() + c, merged.begin() + s + 1);
  if (!RewritePage(deletion, p.neighbour, p.neighbourLeftmost, merged.data(), s + 1 + c)) return;
  if (UpdateParent(deletion, p, nullptr)) Release(deletion, p.child);
}

}  // namespace

void RepairUnderflow(Deletion& deletion, int32_t parent, int position, int32_t child) {
  RepairPages pages;
  bool right = false;
  if (!ReadRepairPages(deletion, parent, position, child, pages, right)) return;
  // Normally the child holds 30 items; a damaged tree's smaller page is
  // treated alike and never overfills the merged page.
  int k = (pages.neighbourCount - pages.childCount) / 2;
  if (k < 0) k = 0;
  if (right)
    RepairFromRight(deletion, pages, k);
  else
    RepairFromLeft(deletion, pages, k);
}

}  // namespace isam

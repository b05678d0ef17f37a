#include "isam/btree/key_insert.h"

#include <array>
#include <climits>

#include "isam/btree/key_compare.h"
#include "isam/btree/key_insert_pass.h"
#include "isam/calls/call_protocol.h"
#include "isam/format/status.h"
#include "isam/pager/free_chain.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {

constexpr int kCombinedItems = kMaxItems + 1;
constexpr int kMedian = kMinItems + 1;  // position 32 of the 63

// Divides the 63 items of a full page and the insert item: the page keeps
// the first 31, a new page takes the last 31, and the median (the 32nd)
// travels up with the new page as its child.
void SplitPage(Insertion& insertion, const FullPage& full) {
  std::array<ItemBytes, kCombinedItems> combined;
  IndexPage* page = FetchTreePage(insertion.file, insertion.keyNumber, full.page);
  if (page == nullptr) return;
  CombineWithInsertItem(*page, full.position, insertion.item, combined.data());

  int32_t newNumber = 0;
  IndexPage* newPage = NewPage(insertion.file, insertion.keyNumber, newNumber, &insertion.reservation);
  if (newPage == nullptr) return;
  JournalHeaderOnce(insertion.journal, newPage);
  ItemBytes median = combined[kMedian - 1];
  SetItemCount(*newPage, kMinItems);
  SetLeftmostChild(*newPage, ItemBytesChild(median));
  WriteItems(*newPage, 1, combined.data() + kMedian, kMinItems);
  MarkPageDirty(newPage);

  page = FetchTreePage(insertion.file, insertion.keyNumber, full.page);
  if (page == nullptr) return;
  SetItemCount(*page, kMinItems);
  WriteItems(*page, 1, combined.data(), kMinItems);
  MarkPageDirty(page);

  SetItemBytesChild(median, newNumber);
  insertion.item = median;
}

// The insert item belongs after item R of page p.
void PlaceItem(Insertion& insertion, const FullPage& at) {
  IndexPage* page = FetchTreePage(insertion.file, insertion.keyNumber, at.page);
  if (page == nullptr) return;
  JournalPageOnce(insertion.journal, at.page, page);
  if (ItemCount(*page) < kMaxItems) {
    InsertItem(*page, at.position + 1, insertion.item);
    MarkPageDirty(page);
    insertion.passUp = false;
    return;
  }
  PassResult pass = PassToNeighbour(insertion, at);
  if (pass == PassResult::declined) SplitPage(insertion, at);
}

// The page PassToNeighbour turns to for the child after item i of a parent:
// the right neighbour when there is one, else the left; 0 when the parent is
// too damaged to name one.
int32_t NeighbourOfChild(const IndexPage& parent, int i) {
  int count = ItemCount(parent);
  if (i < count) return ItemChild(parent, i + 1);
  if (i == 1) return LeftmostChild(parent);
  return i >= 2 ? ItemChild(parent, i - 1) : 0;
}

// From the root to the leaf the entry belongs in, noting every level; an
// equal entry ends the descent with nothing to place.
void Descend(Insertion& insertion) {
  KeyDescriptor& descriptor = insertion.file.keys[insertion.keyNumber];
  bool duplicates = descriptor.allowDuplicates != 0;
  FullPage at{descriptor.rootPage, 0, 0, 0};
  int32_t neighbour = 0;
  while (at.page != 0) {
    if (insertion.depth == kMaxPathDepth) return SetFailure(kTreeCorrupt);
    IndexPage* page = FetchTreePage(insertion.file, insertion.keyNumber, at.page);
    if (page == nullptr) return;
    PageSearch search = SearchPage(*page, insertion.key, insertion.dataReference, duplicates);
    if (search.found) {
      insertion.inserted = false;
      return;
    }
    at.position = search.smaller;
    insertion.levels[insertion.depth++] = {at, ItemCount(*page), neighbour};
    neighbour = NeighbourOfChild(*page, search.smaller);
    at = {ChildAfter(*page, search.smaller), 0, search.smaller, at.page};
  }
  insertion.passUp = true;
  insertion.item = MakeItem(insertion.dataReference, 0, insertion.key);
}

// The new pages the way back up will take: a split at each level from the
// leaf up whose page is full and whose neighbour is full too, and a new root
// when the root splits or the tree is empty. The neighbours are looked at
// without fetching them, so the page stack stays as it is.
int PagesNeeded(Insertion& insertion) {
  if (insertion.depth == 0) return 1;
  int needed = 0;
  for (int level = insertion.depth - 1; level >= 0; --level) {
    const DescentLevel& noted = insertion.levels[level];
    if (noted.count < kMaxItems) return needed;
    if (level == 0) return needed + 2;
    int neighbourCount = 0;
    if (!PeekTreeItemCount(insertion.file, insertion.keyNumber, noted.neighbour, neighbourCount)) return 0;
    if (neighbourCount < kMaxItems) return needed;
    ++needed;
  }
  return needed;
}

// The item passed up from the old root (or the first item of an empty tree)
// becomes the only item of a new root.
void GrowRoot(Insertion& insertion) {
  KeyDescriptor& descriptor = insertion.file.keys[insertion.keyNumber];
  int32_t oldRoot = descriptor.rootPage;
  int32_t newRoot = 0;
  IndexPage* root = NewPage(insertion.file, insertion.keyNumber, newRoot, &insertion.reservation);
  if (root == nullptr) return;
  descriptor.rootPage = newRoot;
  JournalHeaderOnce(insertion.journal, root);
  SetItemCount(*root, 1);
  SetLeftmostChild(*root, oldRoot);
  WriteItem(*root, 1, insertion.item);
  MarkPageDirty(root);
  insertion.passUp = false;
}

// Places the insert item on the way back up, every new page reserved before
// the first change, so that running out of pages cannot leave a split half
// done; the pages not used go back.
void PlaceOnTheWayUp(Insertion& insertion) {
  int needed = PagesNeeded(insertion);
  if (!IsamStatus.ok) return;
  ReservePageNumbers(insertion.file, insertion.keyNumber, needed, insertion.reservation);
  if (!IsamStatus.ok) return;
  for (int level = insertion.depth - 1; level >= 0 && insertion.passUp && IsamStatus.ok; --level)
    PlaceItem(insertion, insertion.levels[level].at);
  if (IsamStatus.ok && insertion.passUp) GrowRoot(insertion);
  ReturnUnusedPageNumbers(insertion.file, insertion.keyNumber, insertion.reservation);
}

void Insert(Insertion& insertion) {
  KeyDescriptor& descriptor = insertion.file.keys[insertion.keyNumber];
  if (descriptor.entryCount == INT32_MAX) return SetFailure(kChainCorrupt);  // a damaged count, at its largest
  BeginKeyChange(insertion.journal);
  if (!IsamStatus.ok) return;
  MarkModified(insertion.file);
  if (!IsamStatus.ok) return;
  descriptor.pathValid = 0;
  Descend(insertion);
  if (!IsamStatus.ok) return;
  if (insertion.passUp) {
    PlaceOnTheWayUp(insertion);
    if (!IsamStatus.ok) return;
  }
  FinishKeyChange(insertion.journal, insertion.inserted ? 1 : 0);
  if (IsamStatus.ok) IsamStatus.ok = insertion.inserted;
}

}  // namespace

void IndexAdd(IsamFile* file, int keyNumber, int32_t dataReference, std::string_view key) {
  std::string_view cutKey = CutKey(key);
  EnterCall(file, KeyCallClass(kClassKeyChange, keyNumber));
  if (IsamStatus.ok) {
    if (cutKey.size() > file->keys[keyNumber].keyLength) {
      SetFailure(kKeyTooLong);
    } else {
      Insertion insertion{*file, keyNumber, cutKey, dataReference, {*file, keyNumber, {}, {}}};
      Insert(insertion);
      EndKeyChange(insertion.journal, kIndexAddRolledBack);
    }
    if (!IsamStatus.ok && IsamStatus.code == kOk) SetFailure(kDuplicateKey);
  }
  LeaveCall(file);
}

}  // namespace isam

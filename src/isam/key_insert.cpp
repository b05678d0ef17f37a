#include "isam/key_insert.h"

#include <array>

#include "isam/call_protocol.h"
#include "isam/key_compare.h"
#include "isam/key_insert_steps.h"
#include "isam/page_stack.h"
#include "isam/status.h"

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
  IndexPage* newPage = NewPage(insertion.file, insertion.keyNumber, newNumber);
  if (newPage == nullptr) return;
  KeyDescriptor& descriptor = insertion.file.keys[insertion.keyNumber];
  JournalHeaderOnce(insertion.journal, descriptor.reusedFreePage ? descriptor.freeHead : kNoFreeChainValue);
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

void InsertAtPage(Insertion& insertion, int32_t pageNumber, int positionInParent, int32_t parent, int depth) {
  if (pageNumber == 0) {
    insertion.passUp = true;
    insertion.item = MakeItem(insertion.dataReference, 0, insertion.key);
    return;
  }
  if (depth > kMaxPathDepth) {
    SetFailure(kTreeCorrupt);
    return;
  }
  IndexPage* page = FetchTreePage(insertion.file, insertion.keyNumber, pageNumber);
  if (page == nullptr) return;
  bool duplicates = insertion.file.keys[insertion.keyNumber].allowDuplicates != 0;
  PageSearch search = SearchPage(*page, insertion.key, insertion.dataReference, duplicates);
  if (search.found) {
    insertion.inserted = false;
    insertion.passUp = false;
    return;
  }
  InsertAtPage(insertion, ChildAfter(*page, search.smaller), search.smaller, pageNumber, depth + 1);
  if (!IsamStatus.ok) return;
  if (insertion.passUp) PlaceItem(insertion, {pageNumber, search.smaller, positionInParent, parent});
}

// The item passed up from the old root (or the first item of an empty tree)
// becomes the only item of a new root.
void GrowRoot(Insertion& insertion) {
  KeyDescriptor& descriptor = insertion.file.keys[insertion.keyNumber];
  int32_t oldRoot = descriptor.rootPage;
  int32_t newRoot = 0;
  IndexPage* root = NewPage(insertion.file, insertion.keyNumber, newRoot);
  if (root == nullptr) return;
  descriptor.rootPage = newRoot;
  JournalHeaderOnce(insertion.journal, descriptor.reusedFreePage ? descriptor.freeHead : kNoFreeChainValue);
  SetItemCount(*root, 1);
  SetLeftmostChild(*root, oldRoot);
  WriteItem(*root, 1, insertion.item);
  MarkPageDirty(root);
  insertion.passUp = false;
}

void Insert(Insertion& insertion) {
  MarkModified(insertion.file);
  if (!IsamStatus.ok) return;
  KeepHeaderImage(insertion.journal);
  KeyDescriptor& descriptor = insertion.file.keys[insertion.keyNumber];
  descriptor.pathValid = 0;
  InsertAtPage(insertion, descriptor.rootPage, 0, 0, 1);
  if (!IsamStatus.ok) return;
  if (insertion.passUp) {
    GrowRoot(insertion);
    if (!IsamStatus.ok) return;
  }
  if (insertion.file.journalMode) {
    JournalHeaderOnce(insertion.journal, kNoFreeChainValue);
    if (!IsamStatus.ok) return;
    FinishJournaledChange(insertion.journal, insertion.inserted ? 1 : 0);
    if (!IsamStatus.ok) return;
  } else if (insertion.inserted) {
    ++descriptor.entryCount;
    descriptor.headerDirty = 1;
  }
  IsamStatus.ok = insertion.inserted;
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
      NoteFailedChange(*file);
      if (file->journalMode) CloseKeyChangeJournal(*file, kIndexAddRolledBack);
    }
    if (!IsamStatus.ok && IsamStatus.code == kOk) SetFailure(kDuplicateKey);
  }
  LeaveCall(file);
}

}  // namespace isam

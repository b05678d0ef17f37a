#include "isam/btree/key_delete.h"

#include <climits>
#include <string_view>

#include "isam/btree/key_compare.h"
#include "isam/btree/key_delete_repair.h"
#include "isam/calls/call_protocol.h"
#include "isam/format/status.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {

bool TooDeep(int depth) {
  if (depth <= kMaxPathDepth) return false;
  SetFailure(kTreeCorrupt);
  return true;
}

// Item M of inner page p matched: the greatest entry of the subtree left of
// it (the last item of that subtree's last leaf) takes its place, keeping
// item M's child.
void ReplaceByPredecessor(Deletion& deletion, int32_t pageNumber, int match, int32_t subtree, int depth) {
  if (TooDeep(depth)) return;
  IndexPage* page = FetchTreePage(deletion.file, deletion.keyNumber, subtree);
  if (page == nullptr) return;
  int count = ItemCount(*page);
  if (count < 1) {
    SetFailure(kTreeCorrupt);
    return;
  }
  int32_t lastChild = ItemChild(*page, count);
  if (lastChild != 0) {
    ReplaceByPredecessor(deletion, pageNumber, match, lastChild, depth + 1);
    if (IsamStatus.ok && deletion.underflow) RepairUnderflow(deletion, subtree, count, lastChild);
    return;
  }

  IndexPage* matchPage = FetchTreePage(deletion.file, deletion.keyNumber, pageNumber);
  if (matchPage == nullptr) return;
  JournalPageOnce(deletion.journal, pageNumber, matchPage);
  int32_t matchChild = ItemChild(*matchPage, match);

  page = FetchTreePage(deletion.file, deletion.keyNumber, subtree);
  if (page == nullptr) return;
  JournalPageOnce(deletion.journal, subtree, page);
  ItemBytes predecessor = ReadItem(*page, count);
  SetItemCount(*page, static_cast<uint16_t>(count - 1));
  deletion.underflow = count - 1 < kMinItems;
  MarkPageDirty(page);

  matchPage = FetchTreePage(deletion.file, deletion.keyNumber, pageNumber);
  if (matchPage == nullptr) return;
  SetItemBytesChild(predecessor, matchChild);
  WriteItem(*matchPage, match, predecessor);
  MarkPageDirty(matchPage);
}

void DeleteAtPage(Deletion& deletion, int32_t pageNumber, int depth) {
  if (pageNumber == 0) {
    deletion.found = false;
    deletion.underflow = false;
    return;
  }
  if (TooDeep(depth)) return;
  IndexPage* page = FetchTreePage(deletion.file, deletion.keyNumber, pageNumber);
  if (page == nullptr) return;
  bool duplicates = deletion.file.keys[deletion.keyNumber].allowDuplicates != 0;
  PageSearch search = SearchPage(*page, deletion.key, deletion.dataReference, duplicates);
  int32_t child = ChildAfter(*page, search.smaller);
  if (!search.found) {
    DeleteAtPage(deletion, child, depth + 1);
  } else {
    deletion.dataReference = ItemDataReference(*page, search.match);
    if (child == 0) {
      JournalPageOnce(deletion.journal, pageNumber, page);
      RemoveItem(*page, search.match);
      deletion.underflow = ItemCount(*page) < kMinItems;
      MarkPageDirty(page);
      return;
    }
    ReplaceByPredecessor(deletion, pageNumber, search.match, child, depth + 1);
  }
  if (IsamStatus.ok && deletion.underflow) RepairUnderflow(deletion, pageNumber, search.smaller, child);
}

// A root left without items gives way to its only child (none when the tree
// is now empty) and goes to the free chain.
void ShrinkRoot(Deletion& deletion) {
  KeyDescriptor& descriptor = deletion.file.keys[deletion.keyNumber];
  IndexPage* root = FetchTreePage(deletion.file, deletion.keyNumber, descriptor.rootPage);
  if (root == nullptr || ItemCount(*root) != 0) return;
  JournalPageOnce(deletion.journal, descriptor.rootPage, root);
  descriptor.rootPage = LeftmostChild(*root);
  FreePage(root);
}

void Delete(Deletion& deletion) {
  // Damaged counts stop the deletion before it changes anything: an entry
  // count at its least, or a free count that the pages a deletion gives back
  // (at most one a level) could take past its largest.
  const KeyDescriptor& counts = deletion.file.keys[deletion.keyNumber];
  if (counts.entryCount == INT32_MIN || counts.freeCount > INT32_MAX - kMaxPathDepth) return SetFailure(kChainCorrupt);
  BeginKeyChange(deletion.journal);
  if (!IsamStatus.ok) return;
  MarkModified(deletion.file);
  if (!IsamStatus.ok) return;
  JournalHeaderOnce(deletion.journal, nullptr);
  if (!IsamStatus.ok) return;
  KeyDescriptor& descriptor = deletion.file.keys[deletion.keyNumber];
  descriptor.pathValid = 0;
  DeleteAtPage(deletion, descriptor.rootPage, 1);
  if (!IsamStatus.ok) return;
  if (deletion.underflow) {
    ShrinkRoot(deletion);
    if (!IsamStatus.ok) return;
  }
  FinishKeyChange(deletion.journal, deletion.found ? -1 : 0);
  if (IsamStatus.ok) IsamStatus.ok = deletion.found;
}

}  // namespace

void IndexDelete(IsamFile* file, int keyNumber, int32_t dataReference, std::string_view key) {
  EnterCall(file, KeyCallClass(kClassKeyChange, keyNumber));
  if (IsamStatus.ok) {
    Deletion deletion{*file, keyNumber, CutKey(key), dataReference, {*file, keyNumber, {}, {}}};
    Delete(deletion);
    EndKeyChange(deletion.journal, kIndexDeleteRolledBack);
    if (!IsamStatus.ok && IsamStatus.code == kOk) SetFailure(kEntryNotFound);
  }
  LeaveCall(file);
}

}  // namespace isam

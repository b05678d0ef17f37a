/*
 * Carries the journal work of one key change, from before-images to the final flush. A
 * KeyChangeJournal remembers what the call has journaled, so repeated requests for a page or the
 * header do nothing. FinishJournaledChange writes the change out, and CloseKeyChangeJournal then
 * empties the journal or plays it back, depending on the status.
 */
#include "isam/journal_hooks.h"

#include <algorithm>

#include "isam/page_stack.h"
#include "isam/status.h"

namespace isam {

namespace {
constexpr int32_t kHeaderMark = -2;

// Also notes the number when it is new, so a second call with it returns true.
bool AlreadyJournaled(KeyChangeJournal& journal, int32_t pageNumber) {
  auto& pages = journal.journaledPages;
  if (std::find(pages.begin(), pages.end(), pageNumber) != pages.end()) return true;
  pages.push_back(pageNumber);
  return false;
}
}  // namespace

void JournalPage(IsamFile&, IndexPage*) {}

void ClearJournaledFlags() {
  PageFrame* frame = ringHead;
  for (uint16_t i = 0; frame != nullptr && i < frameCount; ++i, frame = frame->next) frame->journaled = false;
}

void JournalPageOnce(KeyChangeJournal& journal, int32_t pageNumber, IndexPage* page) {
  if (!journal.file.journalMode || AlreadyJournaled(journal, pageNumber)) return;
  JournalPage(journal.file, page);
}

// Must run before the header is altered, because JournalHeaderOnce writes this kept copy, not the
// current header.
void KeepHeaderImage(KeyChangeJournal& journal) {
  if (journal.file.journalMode) TakeHeaderImage(journal.file, journal.keyNumber, journal.headerImage);
}

void JournalHeaderOnce(KeyChangeJournal& journal, int32_t freeChainValue) {
  if (!journal.file.journalMode || AlreadyJournaled(journal, kHeaderMark)) return;
  JournalHeader(journal.file, journal.keyNumber, journal.headerImage, freeChainValue);
}

void FinishJournaledChange(KeyChangeJournal& journal, int32_t entryCountChange) {
  IsamFile& file = journal.file;
  bool singleUser = IsSingleUser(file);
  if (singleUser) {
    // The before-images must be on disk before the changed pages overwrite the index file.
    FlushJournal(file);
    if (!IsamStatus.ok) return;
  }
  if (entryCountChange != 0) {
    KeyDescriptor& key = file.keys[journal.keyNumber];
    // Counted before FlushKeyHeaders, so that the header written there carries the new total.
    key.entryCount += entryCountChange;
    key.headerDirty = 1;
  }
  FlushPages(file, false);
  if (!IsamStatus.ok) return;
  FlushKeyHeaders(file);
  if (!IsamStatus.ok || !singleUser) return;
  bool flushed = false;
  FileFlush(file.indexFile, flushed, false);
}

void CloseKeyChangeJournal(IsamFile& file, int16_t undoneCode) {
  if (IsamStatus.code != kOk) {
    RollbackJournal(file);
    if (IsamStatus.ok) SetFailure(undoneCode);
  } else {
    ResetJournal(file);  // also after a refused duplicate or a missing entry
  }
  ClearJournaledFlags();
}

}  // namespace isam

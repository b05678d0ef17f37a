#include "isam/btree/key_change_journal.h"

#include <algorithm>

#include "isam/calls/call_protocol.h"
#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/journal_group.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {
constexpr int32_t kHeaderMark = -2;

bool AlreadyJournaled(KeyChangeJournal& journal, int32_t pageNumber) {
  auto& pages = journal.journaledPages;
  if (std::find(pages.begin(), pages.end(), pageNumber) != pages.end()) return true;
  pages.push_back(pageNumber);
  return false;
}
}  // namespace

void BeginKeyChange(KeyChangeJournal& journal) {
  if (!journal.file.journalMode) return;
  if (InChangeGroup(journal.file)) return JournalGroupHeader(journal.file, journal.keyNumber, journal.headerImage);
  BeginJournaledChange(journal.file);
  if (IsamStatus.ok) TakeHeaderImage(journal.file, journal.keyNumber, journal.headerImage);
}

void JournalPageOnce(KeyChangeJournal& journal, int32_t pageNumber, IndexPage* page) {
  if (!journal.file.journalMode) return;
  if (InChangeGroup(journal.file)) {
    if (CoverSlot(journal.file, journal.keyNumber, pageNumber)) JournalPage(journal.file, page);
    return;
  }
  if (AlreadyJournaled(journal, pageNumber)) return;
  JournalPage(journal.file, page);
}

void JournalHeaderOnce(KeyChangeJournal& journal, IndexPage* newPage) {
  IsamFile& file = journal.file;
  if (!file.journalMode || InChangeGroup(file) || AlreadyJournaled(journal, kHeaderMark)) return;
  int32_t takenLink = file.journal.takenLink;
  JournalHeader(file, journal.keyNumber, journal.headerImage, takenLink);
  if (IsamStatus.ok && newPage != nullptr && takenLink != kNoFreeChainValue) MarkJournaled(*newPage->frame);
}

void FinishKeyChange(KeyChangeJournal& journal, int32_t entryCountChange) {
  IsamFile& file = journal.file;
  bool singleUser = IsSingleUser(file);
  if (file.journalMode && !InChangeGroup(file)) {
    JournalHeaderOnce(journal, nullptr);
    if (!IsamStatus.ok) return;
    if (singleUser) FlushJournal(file);
    if (!IsamStatus.ok) return;
  }
  if (entryCountChange != 0) {
    KeyDescriptor& key = file.keys[journal.keyNumber];
    key.entryCount += entryCountChange;
    key.headerDirty = 1;
  }
  // A group writes its pages and headers when it ends.
  if (!file.journalMode || InChangeGroup(file)) return;
  FlushPages(file, false);
  if (!IsamStatus.ok) return;
  FlushKeyHeaders(file);
  if (IsamStatus.ok && singleUser) ForceToDisk(file, file.indexFile);
}

void EndKeyChange(KeyChangeJournal& journal, int16_t undoneCode) {
  IsamFile& file = journal.file;
  NoteFailedChange(file);
  if (!file.journalMode) return;
  if (IsamStatus.code != kOk) {
    KeyDescriptor& key = file.keys[journal.keyNumber];
    DecodeKeyHeader(journal.headerImage, key);
    key.headerDirty = 0;
  }
  EndJournaledChange(file, undoneCode);
}

}  // namespace isam

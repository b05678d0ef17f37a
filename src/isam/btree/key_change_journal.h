#pragma once
// What a key change (IndexAdd, IndexDelete) records in journal mode: each
// page before its first change in the call, and the key header once, with
// the link of the page the change took from the key's free chain (rules (1)
// to (3) of journal.h).
#include <cstdint>
#include <vector>

#include "isam/format/index_page.h"
#include "isam/format/isam_file.h"
#include "isam/pager/journal.h"

namespace isam {

// The journal work of one key change.
struct KeyChangeJournal {
  IsamFile& file;
  int keyNumber;
  std::vector<int32_t> journaledPages;  // page numbers; -2 stands for the header
  uint8_t headerImage[kHeaderImageSize] = {};
};

// The start of the change (journal mode only): a journal left by a failed
// playback is played back, and the header's before-image is kept.
void BeginKeyChange(KeyChangeJournal& journal);
// Journals the page unless it was journaled in this call (journal mode only).
void JournalPageOnce(KeyChangeJournal& journal, int32_t pageNumber, IndexPage* page);
// Journals the kept header image unless done in this call (journal mode
// only). Its free-chain value is the link of the page the change took from
// the chain, if it took one; `newPage`, when given, is the page just
// allocated, which is marked journaled when the record carries its link.
void JournalHeaderOnce(KeyChangeJournal& journal, IndexPage* newPage);

// The end of the work of a change that changed the key's entry count by
// `entryCountChange`. In journal mode: the header record unless written
// already, the journal flush when single-user, the entry count, all changed
// pages and headers written, the index file forced to disk when single-user;
// it stops at the first failure. Otherwise only the entry count changes: the
// pages and headers are written back later.
void FinishKeyChange(KeyChangeJournal& journal, int32_t entryCountChange);

// After the change: a failure is noted as a failed change outside journal
// mode (NoteFailedChange); in journal mode the journal is emptied, or after
// a failure played back, the key's descriptor taking its kept before-image
// (a failure can come between a page allocation and the header record), and
// `undoneCode` reported.
void EndKeyChange(KeyChangeJournal& journal, int16_t undoneCode);

}  // namespace isam

#pragma once
// What a key change (IndexAdd, IndexDelete) records in journal mode: each
// page before its first change in the call, and the key header once. The
// page journal itself is built with the journal; until then JournalPage
// stands where a page is journaled and records nothing.
#include <cstdint>
#include <vector>

#include "isam/index_page.h"
#include "isam/isam_file.h"
#include "isam/journal.h"

namespace isam {

// Appends the before-image of a page to the journal. Records nothing yet.
void JournalPage(IsamFile& file, IndexPage* page);

// Clears the journaled flag of every frame.
void ClearJournaledFlags();

// The journal work of one key change.
struct KeyChangeJournal {
  IsamFile& file;
  int keyNumber;
  std::vector<int32_t> journaledPages;  // page numbers; -2 stands for the header
  uint8_t headerImage[kHeaderImageSize] = {};
};

// Journals the page unless it was journaled in this call (journal mode only).
void JournalPageOnce(KeyChangeJournal& journal, int32_t pageNumber, IndexPage* page);
// Keeps the header's before-image for a later JournalHeaderOnce.
void KeepHeaderImage(KeyChangeJournal& journal);
// Journals the kept header image unless done in this call (journal mode
// only), with the given free-chain value.
void JournalHeaderOnce(KeyChangeJournal& journal, int32_t freeChainValue);

// The end of a change in journal mode: journal flush when single-user, the
// entry count, all changed pages and headers written, the index file forced
// to disk when single-user. Stops at the first failure.
void FinishJournaledChange(KeyChangeJournal& journal, int32_t entryCountChange);

// After the change: roll back on a failure (reporting `undoneCode` when that
// succeeds) or reset the journal; every frame's journaled flag is cleared.
void CloseKeyChangeJournal(IsamFile& file, int16_t undoneCode);

}  // namespace isam

#pragma once
// The journal of a database in journal mode: before-images of the index
// pages and headers a change is about to alter, kept in the database's DIA
// file, so that a change that fails, or that the end of the program cuts
// short, can be put back. The host's other programs write and play back the
// same journal, so its records bind to the byte (little-endian, long =
// signed 32 bits, kl = the key's keyLength).
//
// DIA file: byte 0 is a placeholder of no meaning; the records follow from
// offset 1 in the order they were written, each starting with its type word.
//
// Page record (type = the page's item count c, 1..62; 14 + c * (kl + 9) bytes):
// OFFSET              | SIZE           | DESCRIPTION
// --------------------+----------------+---------------------------------------
//                   0 | 2              | item count c (the record's type)
//                   2 | 2              | key number 1..keyCount
//                   4 | 2              | no meaning (high word of the leftmost child)
//                   6 | c * (kl + 9)   | the items, packed as on disk
//     6 + c * (kl + 9)| 4              | page number
//    10 + c * (kl + 9)| 4              | leftmost child
//
// Header record (type 1000, 34 bytes):
// OFFSET | SIZE | DESCRIPTION
// -------+------+--------------------------------------------------------------
//      0 |    2 | 1000
//      2 |    2 | key number; 0 = the data file
//      4 |   26 | header image: a key's header, or the data file's 21-byte
//        |      | header followed by 5 bytes of no meaning
//     30 |    4 | free-chain value: -2, or the chain's head right after the
//        |      | change took the slot named by the image's freeHead
//
// The word 2000 in place of a type ends a playback: the DIA file holds the
// dialog area of shared use, which has nothing to replay.
//
// Playing a header record back with a value other than -2 first writes the
// value as the link of the slot the image's freeHead names (the slot a change
// took from the chain and overwrote), then puts the image in place.
//
// The rules this file and its callers keep:
//  (1) Before a change alters an index page or a header for the first time,
//      its before-image is appended: each page once per change, the header
//      once.
//  (2) A journaled page reaches the index file only after the DIA file has
//      been forced to disk since the page was journaled (WritePage, FreePage);
//      so does a page taken from a free chain, whose link the header record
//      carries.
//  (3) A change takes at most one page from its key's free chain: the header
//      record carries one link. Further pages it needs are appended, so a
//      playback leaves the chain exactly as it was.
//  (4) A record about to go on the deleted-record chain keeps its first four
//      bytes, which the chain's link overwrites, in the journal: a header
//      record naming the record with those bytes as its value, written in one
//      go with the ordinary header record that follows it.
//  (5) The index and data files are forced to disk before the journal is cut
//      back, after a change and after a playback alike; every successful
//      change leaves the DIA file one byte long.
//  (6) A playback checks every record before it writes anything, and can be
//      repeated: a journal whose playback failed half way is played back again
//      before the next change, or by the next open.
#include <cstdint>

#include "isam/format/index_page.h"
#include "isam/format/isam_file.h"

namespace isam {

constexpr int32_t kNoFreeChainValue = -2;
constexpr uint32_t kHeaderImageSize = 26;
constexpr uint16_t kHeaderRecordType = 1000;
constexpr uint32_t kHeaderRecordSize = 34;
constexpr uint32_t kPageRecordHeadSize = 6;
constexpr uint32_t kPageRecordTrailerSize = 8;
constexpr uint8_t kDiaPlaceholder = 0;

// The header image as WriteKeyHeader would write it (26 bytes; for the data
// file its 21 bytes followed by 5 zero bytes).
void TakeHeaderImage(const IsamFile& file, int keyNumber, uint8_t* image);
void EncodeHeaderRecord(int keyNumber, const uint8_t* image, int32_t freeChainValue, uint8_t* record);

// Appends records at the journal's end (behind them a group's trailer is
// written anew, journal_group.h); in a group they are held until the
// journal must be on disk (G9).
void AppendJournalRecords(IsamFile& file, const uint8_t* bytes, uint32_t count);
// A group's journal records held so far, and the trailer when it is owed,
// to the DIA file in one write.
void WriteJournal(IsamFile& file);
// Appends the page's before-image and marks its frame journaled.
void JournalPage(IsamFile& file, IndexPage* page);
// Marks a frame journaled: its page's before-image is in the journal.
void MarkJournaled(PageFrame& frame);
void JournalHeader(IsamFile& file, int keyNumber, const uint8_t* image, int32_t freeChainValue);
// Rule (4): before record n goes on the deleted-record chain.
void JournalRecordDeletion(IsamFile& file, const uint8_t* image, int32_t recordNumber, int32_t firstBytes);

// Forces one of the database's files to disk (a journal that had to be
// reopened is positioned at its end again).
void ForceToDisk(IsamFile& file, EngineFile& engineFile);
// Writes what a group's journal still holds back (WriteJournal); single-user,
// forces the DIA file to disk when it changed; then clears every frame's
// journaled flag.
void FlushJournal(IsamFile& file);
// Also before the frames themselves go (IsamExit, IsamInit).
void ClearJournaledFlags();

// Cuts the DIA file back to its placeholder byte (forced to disk when
// single-user).
void ResetJournal(IsamFile& file);
// The same without forcing it: the cut reaches the disk with the next
// group's journal, which is forced before that group writes anything else
// (journal_group.h, G7).
void CutJournalBack(IsamFile& file);

// Frame of every change in journal mode. The start plays back a journal that
// an earlier playback left; the end empties the journal after success, or
// plays it back after a failure and then reports `undoneCode`.
void BeginJournaledChange(IsamFile& file);
void EndJournaledChange(IsamFile& file, int16_t undoneCode);

// Rule (3), for AllocatePageNumber: whether the change under way must append
// the page, and the note of an allocation (takenLink: the chain's head after
// the take, or -2 for an appended page).
bool FreeChainClosed(const IsamFile& file, int keyNumber);
void NoteAllocation(IsamFile& file, int keyNumber, int32_t takenLink);

}  // namespace isam

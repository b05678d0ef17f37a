#pragma once
// A change group in journal mode: the changes a caller makes between the
// group's start and its end (the index deletes and adds of one or more file
// records, their sections and the data file header) are one journaled change. The journal
// is cut back only when the group ends, so a playback at any moment puts
// every page, header and record the group touched back as the group found
// them.
//
// The rules of a group, beside those of journal.h:
//  (G1) Each header's record is journaled once, at the group's first change
//       of it or before the first record naming a slot of it (G3, G4),
//       whichever comes first, with the header as the group found it; a
//       record of a later image would win over it in a playback.
//  (G2) Each index page is journaled once, before the group's first change
//       of it. A page the group takes, from the key's free chain or by
//       appending it, is not journaled later: a playback must not write
//       what the group put in it.
//  (G3) A slot taken from a free chain, a page or a record, has its link
//       journaled first: a header record naming the slot as its image's
//       freeHead with the link as its value, followed by the header's
//       ordinary record again (which a playback needs last). Any number of
//       slots can be taken this way.
//  (G4) A record in use that the group deletes has its first four bytes,
//       which the chain's link takes, journaled the same way. Its other
//       bytes stay as they are, so the group never takes such a record for
//       new bytes: while the chain's head is one, records are appended.
//  (G5) A record in use that the group overwrites (the first section of a
//       changed record, which keeps its number) cannot be carried by the
//       journal's records, which restore only a record's first four bytes.
//       Its bytes before the change are kept behind the journal's records,
//       after a word 2000, which ends the playback of any program that
//       follows the record formats; this engine's playback reads on and
//       writes them back. The trailer is written once, when the journal
//       is forced at the group's end (or earlier, when a page is written
//       back before it), and anew behind any record appended after that.
//       The overwrites are the group's last writes (G8),
//       so the window in which a playback that stops at the 2000 would leave
//       a record half changed is the time from those writes to the cut of
//       the journal, however many records the group changed.
//  (G6) Nothing the group changes reaches the index or data file before the
//       journal records that restore it are on disk (single-user: the DIA
//       file is forced first); at the end the index and data files are
//       forced before the journal is cut back.
//  (G7) The cut is not forced to disk itself. Lost to a power cut, it leaves
//       the group's whole journal, whose playback puts the group's records
//       back as before it: still each record whole. The next change's
//       journal is forced before it writes anything else, and with it the
//       cut.
//  (G8) The data file is not written until the group ends: the records the
//       group writes (sections added, links of deleted records, records
//       overwritten) are held in memory, and the group's own reads see them
//       (held_records.h). At the end the journal is forced once, the pages
//       and headers written, then the held records, the overwritten ones
//       last.
//  (G9) Nor is the group's journal written as it grows: its records are held
//       in memory until the journal must be on disk (the group's end, or a
//       page written back before it), and go then in one write, the trailer
//       behind them. So nothing the group changes reaches the index or data
//       file before its journal, as G6 asks; a journal lost with the
//       program leaves the files as the group found them. A playback reads
//       the records still held behind those on disk.
#include <cstdint>
#include <vector>

#include "isam/format/isam_file.h"

namespace isam {

// Trailer of a group's journal (behind its records; little-endian):
// OFFSET | SIZE | DESCRIPTION
// -------+------+--------------------------------------------------------------
//      0 |    2 | 2000: the end of every playback that knows no trailer
//      2 |    4 | kOverwriteMarker
//      6 |  ... | entries: record number (long), then the L bytes the record
//        |      | held before the group overwrote it
constexpr uint32_t kOverwriteMarker = 0x52575644;  // "DVWR"
constexpr uint32_t kTrailerHeadSize = 6;

bool InChangeGroup(const IsamFile& file);

// The group's first change of header `keyNumber` journals its record (G1);
// `image` receives the header as the group found it.
void JournalGroupHeader(IsamFile& file, int keyNumber, uint8_t* image);

// Whether the journal can already put the slot back as the group found it
// (or the group appended it). `deletedRecord`: a record in use that the
// group deleted, of which only the first bytes are kept (G4).
bool SlotCovered(const IsamFile& file, int keyNumber, int32_t number);
bool DeletedInGroup(const IsamFile& file, int32_t recordNumber);
// Notes the slot covered; true when it was not before.
bool CoverSlot(IsamFile& file, int keyNumber, int32_t number);
// G3 and G4: journals the slot's first four bytes as they are now.
void JournalFirstBytes(IsamFile& file, int keyNumber, int32_t number, int32_t firstBytes, bool deletedRecord);
// G5: keeps the record's bytes before the group overwrites it.
void JournalOverwrite(IsamFile& file, int32_t recordNumber, const uint8_t* before);

// Bytes to write behind the records appended now: the trailer, when the
// group overwrote a record.
void AppendTrailer(const IsamFile& file, std::vector<uint8_t>& bytes);
// Forgets what the group journaled: the journal was cut back.
void ForgetGroupJournal(IsamFile& file);

}  // namespace isam

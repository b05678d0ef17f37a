#pragma once
// The dialog area: how stations that share a database keep each other's
// cached pages and headers current. It lives in the database's DIA file
// (little-endian); S is the slot size, N the stations of the network kind
// (kMaxStations, or 0 under the single-user kind):
//
// OFFSET    | SIZE | DESCRIPTION
// ----------+------+-----------------------------------------------------------
//         0 |    1 | placeholder, not significant
//         1 |    2 | 2000 while the dialog area is valid
//  3 + k * S|    S | slot k, k = 0..N. Slot 0 belongs to no station; its first
//           |      | byte (offset 3) is the open lock. Slot k >= 1 is station
//           |      | k's change set: what others changed since k last looked
//
// Its size is D = S * (N + 1) + 3; with 6 keys and 250 stations S = 1 and
// D = 254. In journal mode the same file holds the journal while a writer
// works (journal.h), and the mark is then gone.
//
// Change set, S = (keyCount + 1) / 8 + 1 bytes: bit i (byte i / 8, mask
// 1 << (i % 8)) for i = 0..keyCount says header i changed (0 = the data
// file's header, i >= 1 = key i's header and its pages); bit keyCount + 1
// says anything changed at all, and the others count only with it.
//
// Lock regions, all byte-range locks on the DIA file (own = this station's
// number):
//
// REGION                       | OFFSET           | LENGTH             | TRIED
// -----------------------------+------------------+--------------------+---------------
// open lock (during IsamOpen)  | 3                | 1                  | 3072 ms / 64 ms
// all station slots (at open)  | 3 + S            | N * S              | once
// own slot = the read lock     | 3 + own * S      | S                  | 768 ms / 64 ms
// the other stations' slots    | 3, 3 + (own+1)*S | own*S, (N - own)*S | once each
// exclusive lock               | 3                | D - 3              | 3072 ms / 64 ms
//
// The rules every station keeps:
//  (1) It changes the database only while it holds the exclusive lock, which
//      covers every slot: no other station reads or writes meanwhile.
//  (2) Before it releases the exclusive lock it writes back every changed page
//      and header and adds its change set to every other station's slot; its
//      own slot becomes 0 (Publish).
//  (3) Whenever it takes a lock it first reads its own slot: for every header
//      named it re-reads the header and drops that key's cached pages, then
//      clears the slot (Acquire). A slot of 0 costs nothing more.
//  (4) It never holds two overlapping regions: it releases its own slot before
//      asking for the exclusive lock, takes the other stations' slots only
//      while it holds its own, and takes all station slots at open only while
//      it holds the open lock (byte 3, outside them). The exclusive lock
//      includes byte 3, so a writer and an opening station exclude each other.
//  (5) An area without its mark (or that cannot be read) means a writer did not
//      finish: the next station to take a lock rolls back the journal, treats
//      everything as changed and marks every slot so.
#include <array>
#include <cstdint>

#include "isam/format/dia_file.h"
#include "isam/format/isam_file.h"
#include "isam/format/net_state.h"

namespace isam {

constexpr int64_t kSlotsOffset = 3;
constexpr uint16_t kMaxSlotSize = kMaxKeys / 8 + 1;

uint16_t SlotSizeFor(int keyCount);
int64_t DialogSizeFor(uint16_t slotSize);  // D, under the running network kind
int64_t OwnSlotOffset(const NetState& net);  // where this station's slot starts

struct ChangeSet {
  std::array<uint8_t, kMaxSlotSize> bytes{};
};
ChangeSet EverythingChanged();  // every bit set
bool HeaderChanged(const ChangeSet& changes, int header);
void MarkChanged(ChangeSet& changes, int header);
bool AnythingChanged(const ChangeSet& changes, int keyCount);  // bit keyCount + 1
// Whether the set names every header from `first` (0: the data file's) to keyCount.
bool NamesHeadersFrom(const ChangeSet& changes, int first, int keyCount);

// Reads the mark and the own slot. `valid` is false when the mark is not
// 2000; a read that fails is left in IsamStatus. Under the exclusive lock
// the other stations' slots come with them: NetState::othersCaughtUp counts
// the empty ones.
void ReadOwnSlot(IsamFile& file, bool exclusive, ChangeSet& slot, bool& valid);
// Every other station's slot gains the change set, the own slot becomes 0,
// and the mark is written with them in one write.
void WriteDialogArea(IsamFile& file, const ChangeSet& changes);

}  // namespace isam

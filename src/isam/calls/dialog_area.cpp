// Change sets and the reading and writing of the dialog area (layout in
// dialog_area.h).
#include "isam/calls/dialog_area.h"

#include <algorithm>

#include "isam/format/status.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

// The mark word and every slot: with at most 10 keys and 250 stations the
// whole area is 2 + 2 * 251 bytes and moves in one transfer.
constexpr uint32_t kLargestArea = 2 + kMaxSlotSize * (kMaxStations + 1);
// Up to this many bytes from offset 0, the head and the own slot are read together.
constexpr int64_t kOneReadLimit = 512;

}  // namespace

int64_t OwnSlotOffset(const NetState& net) { return kSlotsOffset + int64_t{net.stationNumber} * net.slotSize; }

bool NamesHeadersFrom(const ChangeSet& changes, int first, int keyCount) {
  for (int header = first; header <= keyCount; ++header)
    if (!HeaderChanged(changes, header)) return false;
  return true;
}

uint16_t SlotSizeFor(int keyCount) { return static_cast<uint16_t>((keyCount + 1) / 8 + 1); }

int64_t DialogSizeFor(uint16_t slotSize) { return int64_t{slotSize} * (stations + 1) + kSlotsOffset; }

ChangeSet EverythingChanged() {
  ChangeSet changes;
  changes.bytes.fill(0xFF);
  return changes;
}

bool HeaderChanged(const ChangeSet& changes, int header) {
  return (changes.bytes[header / 8] & (1u << (header % 8))) != 0;
}

void MarkChanged(ChangeSet& changes, int header) {
  changes.bytes[header / 8] = static_cast<uint8_t>(changes.bytes[header / 8] | (1u << (header % 8)));
}

bool AnythingChanged(const ChangeSet& changes, int keyCount) { return HeaderChanged(changes, keyCount + 1); }

namespace {

// The other stations whose slots, of the first `bytesRead` bytes of the
// area, are empty.
uint16_t StationsCaughtUp(const NetState& net, const uint8_t* area, int64_t bytesRead) {
  uint16_t caughtUp = 0;
  for (uint16_t station = 1; station <= stations; ++station) {
    const int64_t offset = kSlotsOffset + int64_t{station} * net.slotSize;
    if (station == net.stationNumber || offset + net.slotSize > bytesRead) continue;
    if (std::all_of(area + offset, area + offset + net.slotSize, [](uint8_t byte) { return byte == 0; })) ++caughtUp;
  }
  return caughtUp;
}

}  // namespace

void ReadOwnSlot(IsamFile& file, bool exclusive, ChangeSet& slot, bool& valid) {
  NetState& net = *file.netState;
  const int64_t slotOffset = OwnSlotOffset(net);
  const int64_t slotEnd = slotOffset + net.slotSize;
  uint8_t head[kOneReadLimit];
  valid = false;
  if (exclusive) net.othersCaughtUp = 0;
  // Holding the exclusive lock, the head and the slot come in one read, with
  // the other stations' slots when the whole area fits. An area cut short
  // that still holds the own slot reads as far as it goes.
  if (exclusive && slotEnd <= kOneReadLimit) {
    const int64_t wanted = std::max(slotEnd, std::min(kSlotsOffset + net.areaSize, kOneReadLimit));
    FileReadAt(file.diaFile, 0, static_cast<uint32_t>(wanted), head);
    const int64_t bytesRead = file.diaFile.position;
    if (!IsamStatus.ok && IsamStatus.code == kShortRead && bytesRead >= slotEnd) ResetStatus();
    if (!IsamStatus.ok) return;
    valid = platform::ReadU16(head + kDialogMarkOffset) == kDialogMark;
    for (uint16_t i = 0; i < net.slotSize; ++i) slot.bytes[i] = head[slotOffset + i];
    if (valid) net.othersCaughtUp = StationsCaughtUp(net, head, bytesRead);
    return;
  }
  FileReadAt(file.diaFile, 0, kSlotsOffset, head);
  if (!IsamStatus.ok) return;
  valid = platform::ReadU16(head + kDialogMarkOffset) == kDialogMark;
  if (valid) FileReadAt(file.diaFile, slotOffset, net.slotSize, slot.bytes.data());
}

// A change set that names every header is written to every slot without
// reading them. Slots that cannot be read whole (the area is shorter than it
// should be) are written as everything changed: what their stations missed
// is unknown.
void WriteDialogArea(IsamFile& file, const ChangeSet& changes) {
  const NetState& net = *file.netState;
  const uint16_t slotSize = net.slotSize;
  const uint32_t slotBytes = static_cast<uint32_t>(net.areaSize);
  uint8_t area[kLargestArea] = {};
  uint8_t* slots = area + 2;
  ChangeSet added = changes;
  // Changes every station must learn of whatever its slot held: every header.
  if (!NamesHeadersFrom(changes, 0, file.keyCount)) {
    FileReadAt(file.diaFile, kSlotsOffset, slotBytes, slots);
    if (!IsamStatus.ok && IsamStatus.code != kShortRead) return;
    if (!IsamStatus.ok) {
      ResetStatus();
      std::fill_n(slots, slotBytes, uint8_t{0});
      added = EverythingChanged();
    }
  }
  platform::WriteU16(area, kDialogMark);
  for (uint16_t station = 1; station <= stations; ++station) {
    uint8_t* slot = slots + station * slotSize;
    for (uint16_t i = 0; i < slotSize; ++i)
      slot[i] = station == net.stationNumber ? 0 : static_cast<uint8_t>(slot[i] | added.bytes[i]);
  }
  FileWriteAt(file.diaFile, kDialogMarkOffset, 2 + slotBytes, area);
}

}  // namespace isam

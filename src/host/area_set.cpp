/*
 * Reads, stores and tests area bits in a fixed byte array, and builds the set that matches a new
 * area order. HasBit guards the index for both reading and setting.
 */
#include "host/area_set.h"

#include <algorithm>

namespace host {

namespace {
bool HasBit(int area) { return area >= 0 && area <= kHighestAreaInSet; }
// Area 13 is bit 5 of byte 1, so its mask is 0x20.
uint8_t BitOf(int area) { return static_cast<uint8_t>(1u << (area % 8)); }
}  // namespace

bool TestArea(const AreaSet& set, int area) {
  return HasBit(area) && (set.bytes[static_cast<size_t>(area / 8)] & BitOf(area)) != 0;
}

void SetArea(AreaSet& set, int area) {
  if (HasBit(area)) set.bytes[static_cast<size_t>(area / 8)] |= BitOf(area);
}

AreaSet ReadAreaSet(std::span<const uint8_t> record, size_t offset) {
  AreaSet set;
  auto field = record.subspan(offset, kAreaSetSize);
  std::copy(field.begin(), field.end(), set.bytes.begin());
  return set;
}

void StoreAreaSet(std::span<uint8_t> record, size_t offset, const AreaSet& set) {
  std::copy(set.bytes.begin(), set.bytes.end(), record.subspan(offset, kAreaSetSize).begin());
}

AreaSet RemapAreaSet(const AreaSet& oldSet, const AreaTable& table, const std::vector<int>& newNumbers,
                     const std::function<void(const AreaNode&)>& carried) {
  // A separate result keeps old and new numbers apart: when areas 2 and 3 swap, changing one set
  // in place would mix them.
  AreaSet newSet;
  for (const AreaNode* node = table.head; node; node = node->next) {
    if (node->deleted || node->cleared || !TestArea(oldSet, node->oldNumber)) continue;
    int newNumber = newNumbers[node->oldNumber];
    SetArea(newSet, newNumber);
    // An area moved from 1007 to 1008 has no bit left, so it is not reported as carried.
    if (carried && TestArea(newSet, newNumber)) carried(*node);
  }
  return newSet;
}

}  // namespace host

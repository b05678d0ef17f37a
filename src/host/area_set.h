#pragma once
// AreaSet: the host's bit set of file-area numbers, as CONFDESC.DAT keeps a
// conference's access and SECLEVEL.DAT a level's download and upload access.
//
//   OFFSET  SIZE  DESCRIPTION
//   0       126   area n is bit (n mod 8) of byte (n div 8), bit 0 the least
//                 significant; bit 0 of byte 0 stands for no area
//
// The set has bits for the numbers 0 to 1007 only. A number above 1007 has
// no bit: TestArea reports it absent and SetArea leaves the set as it is, so
// nothing outside the 126 bytes is ever read as a bit or written. Access to
// an area numbered above 1007, before or after processing, therefore cannot
// be kept: the host never recorded it and has nowhere to record it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "host/area_table.h"

namespace host {

constexpr size_t kAreaSetSize = 126;
constexpr int kHighestAreaInSet = static_cast<int>(kAreaSetSize) * 8 - 1;  // 1007

struct AreaSet {
  std::array<uint8_t, kAreaSetSize> bytes{};
};

bool TestArea(const AreaSet& set, int area);
void SetArea(AreaSet& set, int area);

// The set stored at `offset` of a record, and storing one back there. The
// record must hold the whole set (the record layouts guarantee it).
AreaSet ReadAreaSet(std::span<const uint8_t> record, size_t offset);
void StoreAreaSet(std::span<uint8_t> record, size_t offset, const AreaSet& set);

// Carries an access set over to the new numbering: walking the area table from
// its head, an area that is neither deleted nor cleared and whose old number
// is in `oldSet` is put in the result under its new number. Everything else
// is dropped: deleted and cleared areas, bit 0, bits of numbers no area has.
// `newNumbers` is NewAreaNumbers(table). `carried` (if set) is told of every
// area whose access was kept, in table order.
AreaSet RemapAreaSet(const AreaSet& oldSet, const AreaTable& table, const std::vector<int>& newNumbers,
                     const std::function<void(const AreaNode&)>& carried = {});

}  // namespace host

#pragma once
// The key layout of an index file: key k owns, inside every slot, the
// stretch from slotOffset(k) (the sum of the page lengths of keys 1..k-1) of
// pageLength(k) bytes. Slot 0 holds the key headers; page n of key k lies at
// n * slotSize + slotOffset(k). The file is (slotCount + 1) * slotSize long.
#include <cstdint>

#include "isam/format/isam_file.h"

namespace isam {

// The key layout: built from the caller's key table when a database is
// created (writes slot 0 and all headers), read back from the headers at open.
struct KeySpec {
  uint8_t keyLength;
  uint8_t allowDuplicates;
};
void CreateKeyLayout(IsamFile& file, const KeySpec* keyTable);
void ReadKeyLayout(IsamFile& file);

}  // namespace isam

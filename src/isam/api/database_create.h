#pragma once
// Creating a database: its data file, index file and DIA file.
#include <cstdint>
#include <string_view>

#include "isam/pager/key_layout.h"

namespace isam {

// keyTable holds 10 pairs (key length 1..30, duplicates allowed 0/1); only
// the first keyCount are used. The database is not left open.
void IsamCreate(std::string_view name, int32_t recordLength, uint16_t keyCount, const KeySpec* keyTable);

}  // namespace isam

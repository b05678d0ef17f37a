#pragma once
// The reading operations on a key: clear its position, step to the next
// entry, find an exact key, search for the first key at or after one. Each
// runs in the engine's call frame with class 600h + key number and reports
// through IsamStatus. Key arguments are cut to 30 characters.
#include <cstdint>
#include <string>
#include <string_view>

#include "isam/format/isam_file.h"

namespace isam {

// No current position: the next IndexNext returns the first entry.
void IndexClear(IsamFile* file, int keyNumber);

// The entry after the current position (the first when there is none). The
// caller passes back, unchanged, the key and reference the previous call
// returned: after a change of the key they lead the way back. 10250 after the
// last entry, and the call after that starts again at the first.
void IndexNext(IsamFile* file, int keyNumber, int32_t& dataReference, std::string& key);

// The first entry whose key equals `key` (with duplicates: the one with the
// smallest reference). 10200 when there is none.
void IndexFind(IsamFile* file, int keyNumber, int32_t& dataReference, std::string_view key);

// The first entry whose key is at or after `key`; its key and reference are
// returned. 10210 when there is none.
void IndexSearch(IsamFile* file, int keyNumber, int32_t& dataReference, std::string& key);

}  // namespace isam

#pragma once
// Removing one entry (key, data reference) from a key's B-tree. Runs in the
// engine's call frame with class D00h + key number. Without duplicates the
// key alone decides which entry goes; with duplicates key and reference must
// both match. No match: 10220 and nothing changes. Journal mode: a failed
// deletion is undone and reports 10004.
#include <cstdint>
#include <string_view>

#include "isam/format/isam_file.h"

namespace isam {

void IndexDelete(IsamFile* file, int keyNumber, int32_t dataReference, std::string_view key);

}  // namespace isam

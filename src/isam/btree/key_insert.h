#pragma once
// Adding one entry (key, data reference) to a key's B-tree. Runs in the
// engine's call frame with class D00h + key number. The key argument is cut
// to 30 characters; a key longer than the key's length gives 10125 and an
// equal entry 10230, both before anything changes. Journal mode: a failed
// insertion is undone and reports 10003.
#include <cstdint>
#include <string_view>

#include "isam/format/isam_file.h"

namespace isam {

void IndexAdd(IsamFile* file, int keyNumber, int32_t dataReference, std::string_view key);

}  // namespace isam

#pragma once
// The DIA file of a database holds one of two things: the dialog area of
// shared use (calls/dialog_area.h) or, in journal mode while a writer works,
// the journal (pager/journal.h). Byte 0 is a placeholder in both; the word at
// offset 1 tells them apart: the dialog area's mark, or the type word of the
// journal's first record.
#include <cstdint>

namespace isam {

constexpr uint16_t kDialogMark = 2000;
constexpr int64_t kDialogMarkOffset = 1;

}  // namespace isam

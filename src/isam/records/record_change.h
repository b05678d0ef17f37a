#pragma once
// The frame of a change of a data file's records (RecordAdd, RecordDelete,
// RecordGiveBack), as KeyChangeJournal is for key changes: the start plays
// back a journal that an earlier playback left and marks the database
// modified; the data file header's before-image is kept for the journal's
// header record; the end notes a failed change, or in journal mode empties
// the journal or plays it back.
#include <cstdint>

#include "isam/format/isam_file.h"
#include "isam/pager/journal.h"

namespace isam {

struct RecordChange {
  IsamFile& file;
  uint8_t headerImage[kHeaderImageSize] = {};  // journal mode only
};

// False, with the status telling why, when the change cannot go on.
bool BeginRecordChange(RecordChange& change);
// After the work, whatever its outcome; a failure in journal mode is played
// back and reported as `undoneCode`.
void EndRecordChange(RecordChange& change, int16_t undoneCode);

}  // namespace isam

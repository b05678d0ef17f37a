#pragma once
// One journaled change made of several calls: in journal mode the changes a
// caller makes between IsamBeginChange and IsamEndChange (the index deletes
// and adds of one or more file records, their sections, the data file
// header) are played
// back together or not at all; a kill at any moment leaves, after the next
// playback, the database as before the group or as after it. The rules are
// in isam/pager/journal_group.h. Outside journal mode both calls only check
// the database and its lock.
//
// A call of the group that fails plays the whole group back and reports its
// undone code; the caller then ends the group (nothing is left to keep) and
// changes nothing more of it. On a shared database the caller holds the
// exclusive lock from the start to the end.
#include "isam/format/isam_file.h"

namespace isam {

void IsamBeginChange(IsamFile* file);
// keep: write back and force to disk what the group changed, then cut the
// journal back; otherwise play the group back.
void IsamEndChange(IsamFile* file, bool keep);
// Whether the open group can take a further change: its journal is within
// its bound (always, outside a group).
bool IsamChangeGroupHasRoom(const IsamFile* file);

}  // namespace isam

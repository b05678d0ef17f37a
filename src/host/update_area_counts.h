#pragma once
// Writes the new counts back into the host's configuration, in place: the
// number of areas that are not deleted (cleared ones count) at offset 801 of
// MAKEWILD.DAT, and fileCount at offset 47 of NODEINFO.DAT. Each file's first
// record is read again from disk, so only that one field changes from what
// the host holds now; later records are not touched. makewildRecord,
// nodeinfoRecord and areaCount hold the records and count as written.
//
// Each record is synced to disk once written. A file that cannot be opened
// (a symbolic link in its place included, since nothing is written through
// one) is a fatal report naming it (MAKEWILD.DAT stays written when
// NODEINFO.DAT fails). Without its status window the step changes neither
// file.
namespace host {

void UpdateAreaCounts();

// Every check UpdateAreaCounts makes before it writes, made now with nothing
// written and reported as the step would: MAKEWILD.DAT opens and holds a
// first record, and so does the NODEINFO.DAT it names as it is on disk now.
void CheckAreaCountsUpdate();

}  // namespace host

#pragma once
// Writes FILEAREA.DAT in the new order of the area table: record k of the new
// file is the definition of the k-th area that is not deleted, copied byte for
// byte; a cleared area gets the name "Cleared by Dovetal v1.07" (the bytes of
// the name field behind the new name keep what they held). The new file is
// written to FILEAREA.$$$ and takes the place of FILEAREA.DAT, whose old
// contents become FILEAREA.DVT (see replace_file.h); it gets the old file's
// mode, owner and group (see keep_ownership.h).
//
// FILEAREA.DAT or FILEAREA.$$$ that cannot be opened is a fatal report; a
// FILEAREA.DAT that is not whole records, or that lacks a record the area
// table names, is a run-time fault before FILEAREA.DAT is touched. Without
// its status window the step writes nothing.
#include <string_view>

namespace host {

constexpr std::string_view kClearedAreaName = "Cleared by Dovetal v1.07";

void RewriteFileAreas();

// Every check RewriteFileAreas makes before it writes, made now with nothing
// written and reported as the step would: FILEAREA.DAT opens and holds every
// record the area table names, FILEAREA.$$$ could be created and
// FILEAREA.DVT could be replaced.
void CheckFileAreasRewrite();

}  // namespace host

#pragma once
// Carries every conference's file-area access in CONFDESC.DAT over to the new
// area numbers (RemapAreaSet); every other byte of a record, and the number
// and order of the records, stay as they were. The new file is written to
// CONFDESC.$$$ and takes the place of CONFDESC.DAT, whose old contents become
// CONFDESC.DVT (see replace_file.h); it gets the old file's mode, owner and
// group (see keep_ownership.h).
//
// CONFDESC.DAT or CONFDESC.$$$ that cannot be opened is a fatal report; a
// CONFDESC.DAT that is not whole records is a run-time fault before anything
// is written. Without its status window the step writes nothing.
namespace host {

void RewriteConferenceAccess();

// Every check RewriteConferenceAccess makes before it writes, made now with
// nothing written and reported as the step would: CONFDESC.DAT opens and is
// whole records, CONFDESC.$$$ could be created and CONFDESC.DVT could be
// replaced.
void CheckConferenceRewrite();

}  // namespace host

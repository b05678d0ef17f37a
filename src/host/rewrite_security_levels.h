#pragma once
// Carries every security level's download and upload access in SECLEVEL.DAT
// over to the new area numbers (RemapAreaSet, each set on its own), in place:
// there is no backup. Every other byte of a record, and the number and order
// of the records, stay as they were on disk at this step.
//
// All records are read and remapped before the first is written back, so a
// SECLEVEL.DAT that is not whole records or cannot be read faults with the
// file unchanged; the records are synced to disk once written. SECLEVEL.DAT
// that cannot be opened (a symbolic link in its place included, since
// nothing is written through one) is a fatal report. Without its status
// window the step changes nothing.
namespace host {

void RewriteSecurityLevels();

// Every check RewriteSecurityLevels makes before it writes, made now with
// nothing written and reported as the step would: SECLEVEL.DAT opens and is
// whole records.
void CheckSecurityLevelsRewrite();

}  // namespace host

#pragma once
// Replace by rename: how FILEAREA.DAT and CONFDESC.DAT take their new
// contents. The new records are written to NAME.$$$; then the current file
// becomes the backup NAME.DVT (replacing an earlier backup) and NAME.$$$
// becomes the current file.
//
// Rules that keep the host's records safe:
//  (1) Nothing is erased unless the file that is to take its place opens.
//  (2) A target that exists but cannot be opened (a protected backup, say) is
//      never overwritten: the replacement stops with a run-time fault and both
//      files stay as they are.
//  (3) The current file is replaced only after its backup has been made; if
//      the current file is still there after the backup step, the new file is
//      not put in its place.
//  (4) When the replacement does not take the current file's place (it
//      cannot be opened, say), that is a run-time fault, never a quiet end
//      with no current file: the old records are then in the backup and the
//      new ones still in NAME.$$$.
// Failures of the close, erase and rename are run-time faults.
#include <string>

namespace host {

// Turns `source` into `target`: erases `target` if it opens, then renames
// `source` to it. Does nothing when `source` does not open.
void ReplaceFile(const std::string& source, const std::string& target);

// `current` becomes `backup`, then `replacement` becomes `current`; a
// run-time fault when the backup could not be made, before `current` changes,
// and when `replacement` did not become `current`.
void ReplaceWithBackup(const std::string& current, const std::string& backup, const std::string& replacement);

}  // namespace host

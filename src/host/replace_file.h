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
//      files stay as they are. A target with no write permission bits counts
//      as one that cannot be opened, even for a process (root) that could
//      open it.
//  (3) The current file is replaced only after its backup has been made; if
//      the current file is still there after the backup step, the new file is
//      not put in its place.
//  (4) When the replacement does not take the current file's place (it
//      cannot be opened, say), that is a run-time fault, never a quiet end
//      with no current file: the old records are then in the backup and the
//      new ones still in NAME.$$$.
//  (5) The three names are spelled as the current file is on disk: a host
//      that holds filearea.dat gets filearea.dat back, with filearea.dvt and
//      filearea.$$$ beside it.
//  (6) The directory is synced after each rename, so once ReplaceWithBackup
//      returns the new file is in place on disk (its records were synced
//      before it was closed).
// Failures of the close, erase, rename and directory sync are run-time
// faults.
#include <string>

namespace host {

// The host paths of one replacement: the current file as it is spelled on
// disk (as given when there is none), the backup and the temporary file
// spelled in the same case.
struct ReplacementPaths {
  std::string current;
  std::string backup;     // NAME.DVT
  std::string temporary;  // NAME.$$$
};
ReplacementPaths PathsForReplacing(const std::string& currentHostPath);

// Everything the replacement needs besides the current file, checked now
// with nothing written: the temporary file could be created (no symbolic
// link, directory or device left in its place, the directory writable),
// else the fatal report "Error opening: " + `shownTemporary`; and the backup
// could be replaced (rule 2), else the same run-time fault as ReplaceFile.
void CheckReplacement(const ReplacementPaths& paths, const std::string& shownTemporary);

// Turns `source` into `target`: erases `target` if it opens (rule 2), then
// renames `source` to it. Does nothing when `source` does not open.
void ReplaceFile(const std::string& source, const std::string& target);

// `current` becomes `backup`, then `replacement` becomes `current`; a
// run-time fault when the backup could not be made, before `current` changes,
// and when `replacement` did not become `current`.
void ReplaceWithBackup(const std::string& current, const std::string& backup, const std::string& replacement);

}  // namespace host

#pragma once
// The directory side of the file services: what makes a new or renamed name
// last, and whether a name can be made at all. Each takes the host path of a
// file and works on the directory that holds it; each returns 0 or the DOS
// error number of the failure (see dos_error.h).
#include <string_view>

namespace platform {

// Puts the directory's entries on disk, so a rename into it survives a crash
// once this returns. A file system that cannot sync a directory (it answers
// EINVAL) is taken as having nothing to sync.
int OsCommitDirectory(std::string_view hostPath);

// Whether a file could be created at `hostPath` now, without making it:
// nothing is there (or, with `plainFileMayGo`, only a plain file that
// OsRemoveLeftover would remove) and the directory lets this process add
// names to it. A symbolic link, a directory or a device in the way is access
// denied.
int OsCheckCreatable(std::string_view hostPath, bool plainFileMayGo);

}  // namespace platform

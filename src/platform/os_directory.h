#pragma once
// The directory side of the file services: what makes a new or renamed name
// last, whether a name can be made at all, the program's own directories
// (made, listed, removed) and the room left on a disk. Each takes a host
// path; each returns 0 or the DOS error number of the failure (see
// dos_error.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Puts the entries of the directory that holds `hostPath` on disk, so a
// rename into it survives a crash once this returns. A file system that
// cannot sync a directory (it answers EINVAL) is taken as having nothing to
// sync.
int OsCommitDirectory(std::string_view hostPath);

// Whether a file could be created at `hostPath` now, without making it:
// nothing is there (or, with `plainFileMayGo`, only a plain file that
// OsRemoveLeftover would remove) and the directory lets this process add
// names to it. A symbolic link, a directory or a device in the way is access
// denied.
int OsCheckCreatable(std::string_view hostPath, bool plainFileMayGo);

// Makes the directory `hostPath` with `mode` (less the umask); a directory
// already there is success, anything else there (a symbolic link too) is
// access denied.
int OsMakeDirectory(std::string_view hostPath, unsigned mode);
// Removes the empty directory `hostPath`; nothing there is success.
int OsRemoveDirectory(std::string_view hostPath);
// The names in the directory `hostPath`, without "." and "..". A symbolic
// link or a file in its place is access denied.
int OsListDirectory(std::string_view hostPath, std::vector<std::string>& names);

// The bytes this process may still write on the disk that holds the
// directory `hostPath`.
int OsFreeSpace(std::string_view hostPath, int64_t& bytes);
// Test hook: OsFreeSpace answers this many bytes; nullopt returns to the
// disk's own figure.
void SetFreeSpaceForTesting(std::optional<int64_t> bytes);

}  // namespace platform

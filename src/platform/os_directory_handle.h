#pragma once
// Work inside one directory through its descriptor: once the directory is
// open, renaming it aside and putting a symbolic link or another directory in
// its place no longer changes what is created, read or removed in it. For the
// program's own directories, which another user who can write the directory
// that holds them could try to swap.
//
// A `name` is one entry of the open directory (no separator); `hostPath` is
// the host path the entry is known by, for the fault hooks and the handle's
// path (os_file.h). Each operation returns 0 or the DOS error number of the
// failure (dos_error.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the system says of an open file or directory, from its descriptor.
struct HandleStatus {
  bool directory = false;
  bool regularFile = false;
  uint32_t mode = 0;   // permission bits with set-user-id, set-group-id and sticky (07777)
  uint32_t owner = 0;  // user id
  uint64_t links = 0;
  int64_t size = 0;
};

int OsHandleStatus(int handle, HandleStatus& status);

// The effective user id of this process: the one whose files it may trust.
uint32_t OsEffectiveUser();

// Opens the directory `hostPath` (a separator at its end is allowed) for work
// inside it, never through a symbolic link in its last component: a symbolic
// link or anything but a directory there is access denied; nothing there is
// file not found.
int OsOpenDirectoryNoLink(std::string_view hostPath, int& handle);

// Opens the entry for reading without following a symbolic link and without
// waiting on a pipe or device; anything but a plain file is access denied.
int OsOpenToReadAt(int directory, std::string_view name, std::string_view hostPath, int& handle);
// Creates the entry, which must not exist yet, for reading and writing with
// `mode` (less the umask); anything already there, a symbolic link too, is
// access denied.
int OsCreateNewAt(int directory, std::string_view name, std::string_view hostPath, unsigned mode, int& handle);
// Removes the entry when it is a plain file; nothing there is success,
// anything else there is left and is access denied.
int OsRemoveLeftoverAt(int directory, std::string_view name, std::string_view hostPath);
int OsRenameAt(int directory, std::string_view from, std::string_view to, std::string_view fromHostPath);
// The names in the open directory, without "." and "..".
int OsListDirectoryAt(int directory, std::string_view hostPath, std::vector<std::string>& names);
// The size of the entry when it is a plain file, 0 for anything else.
int OsPlainFileSizeAt(int directory, std::string_view name, int64_t& size);

// Puts the entries of the open directory on disk, as OsCommitDirectory does
// for a path (os_directory.h).
int OsCommitOpenDirectory(int handle);

// Removes the empty directory `hostPath` only while it is the directory open
// as `handle`: something else put in its place is left and is access denied.
int OsRemoveOpenDirectory(std::string_view hostPath, int handle);

// The absolute path of the file `hostPath` with nothing in it left to
// resolve: its directory through the system's real path, its name as the
// entry on disk is spelled (as the host path finds it). The file need not
// exist; its directory must. A real path that holds a backslash cannot be
// written back as a host path and is access denied.
int OsCanonicalPath(std::string_view hostPath, std::string& canonical);

}  // namespace platform

#pragma once
// The handle file services the program and the engine stand on: one system
// call per transfer, positions given by the caller (callers that work at a
// "current position" keep it themselves). Every open shares the file with
// other processes; nothing is locked here.
//
// Every open (a create too) keeps only a regular file: a directory in the
// file's place is access denied, a named pipe, device or socket is
// kDosNotRegularFile, and neither is waited for (the open does not block).
//
// Each operation returns 0 on success or the DOS error number of the failure
// (see dos_error.h); transfers also report how many bytes moved, so a short
// transfer is the caller's to judge. A write the disk has no room for moves
// fewer bytes (perhaps none) and is no error, as on the original system.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

int OsOpen(std::string_view hostPath, bool readOnly, int& handle);
// For files the program writes into: never through a symbolic link in the
// last component of the path. OsCreateNew makes a file that must not exist
// yet, with `mode` (less the umask); OsOpenNoLink opens an existing one for
// reading and writing. A symbolic link there is access denied.
int OsCreateNew(std::string_view hostPath, unsigned mode, int& handle);
int OsOpenNoLink(std::string_view hostPath, int& handle);
// Removes what an earlier run left at `hostPath` when it is a plain file;
// nothing there is success. A symbolic link, a directory or a device there
// is left as it is and is access denied.
int OsRemoveLeftover(std::string_view hostPath);
int OsClose(int handle);
int OsErase(std::string_view hostPath);
int OsRename(std::string_view fromHostPath, std::string_view toHostPath);
int OsRead(int handle, int64_t offset, void* buffer, size_t count, size_t& transferred);
int OsWrite(int handle, int64_t offset, const void* buffer, size_t count, size_t& transferred);
int OsTruncate(int handle, int64_t size);
int OsFileSize(int handle, int64_t& size);
int OsCommit(int handle);
int OsDuplicate(int handle, int& duplicate);

// The host path `handle` was opened by (empty for one this layer did not open).
std::string_view OsHandlePath(int handle);
// A descriptor opened elsewhere in the platform layer (inside a directory
// through its descriptor) is known by `hostPath` from now on, to the fault
// hooks and to OsHandlePath, as if this layer had opened it.
void OsKnowHandleAs(int handle, std::string_view hostPath);

}  // namespace platform

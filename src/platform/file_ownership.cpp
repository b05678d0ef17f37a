/*
 * Reads and changes a file's mode, owner and group through its open handle, so a rename meanwhile
 * cannot lead to another file. Each call consults the fault hook first.
 */
#include "platform/file_ownership.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/os_file.h"

namespace platform {

int OsGetOwnership(int handle, FileOwnership& ownership) {
  if (int fault = NextFileFault(OsHandlePath(handle))) return fault;
  struct stat info;
  if (::fstat(handle, &info) != 0) return DosErrorFromErrno(errno, {}, false);
  // The mask drops the file type: 0100644 becomes 0644.
  ownership = FileOwnership{static_cast<uint32_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
  return 0;
}

int OsSetOwner(int handle, uint32_t owner, uint32_t group) {
  if (int fault = NextFileFault(OsHandlePath(handle))) return fault;
  // Set the owner before the mode: changing the owner can clear the set-user-id and set-group-id
  // bits.
  if (::fchown(handle, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0)
    return DosErrorFromErrno(errno, {}, false);
  return 0;
}

int OsSetMode(int handle, uint32_t mode) {
  if (int fault = NextFileFault(OsHandlePath(handle))) return fault;
  if (::fchmod(handle, static_cast<mode_t>(mode & 07777)) != 0) return DosErrorFromErrno(errno, {}, false);
  return 0;
}

}  // namespace platform

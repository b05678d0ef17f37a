#include "platform/region_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/os_file.h"

namespace platform {

namespace {

// The range as the open-file-description lock calls take it: they want
// l_pid 0.
struct flock LockRange(short type, int64_t offset, int64_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = offset;
  range.l_len = length;
  range.l_pid = 0;
  return range;
}

int LockCall(int handle, int command, struct flock& range) {
  int result;
  do {
    result = ::fcntl(handle, command, &range);
  } while (result != 0 && errno == EINTR);
  return result;
}

// A descriptor open for reading only can hold a read lock only.
int SetLock(int handle, short type, int64_t offset, int64_t length) {
  struct flock range = LockRange(type, offset, length);
  if (LockCall(handle, F_OFD_SETLK, range) == 0) return 0;
  if (errno == EAGAIN || errno == EACCES) return kDosLockViolation;
  return DosErrorFromErrno(errno, {}, false);
}

short LockTypeFor(int handle) {
  int flags = ::fcntl(handle, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
}

}  // namespace

int OsLockRegion(int handle, int64_t offset, int64_t length) {
  if (int fault = NextFileFault(OsHandlePath(handle))) return fault;
  // A length of 0 would mean "to the end of the file" to the system.
  if (length <= 0) return 0;
  return SetLock(handle, LockTypeFor(handle), offset, length);
}

int OsUnlockRegion(int handle, int64_t offset, int64_t length) {
  if (int fault = NextFileFault(OsHandlePath(handle))) return fault;
  if (length <= 0) return 0;
  return SetLock(handle, F_UNLCK, offset, length);
}

int OsWriteLockRange(int handle, int64_t offset, int64_t length) {
  if (length <= 0) return 0;
  return SetLock(handle, F_WRLCK, offset, length);
}

bool OsFindLockHeld(int handle, int64_t offset, int64_t length, int64_t& lockStart) {
  if (length <= 0) return false;
  struct flock range = LockRange(F_WRLCK, offset, length);
  const int result = LockCall(handle, F_OFD_GETLK, range);
  if (result != 0 || range.l_type == F_UNLCK) return false;
  lockStart = range.l_start;
  return true;
}

bool OsRegionLocksWork() {
  std::FILE* scratch = std::tmpfile();
  if (scratch == nullptr) return false;
  int handle = fileno(scratch);
  bool works = SetLock(handle, F_WRLCK, 0, 1) == 0 && SetLock(handle, F_UNLCK, 0, 1) == 0;
  std::fclose(scratch);
  return works;
}

}  // namespace platform

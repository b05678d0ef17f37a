#include "platform/os_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/os_file.h"

namespace platform {

namespace {

// Bytes per copy_file_range call and per read and write when the kernel
// cannot copy: small enough that a slice is still in the processor's cache
// when it is read back, and that its writing to disk overlaps the next one.
constexpr size_t kSlice = 1 << 20;

// copy_file_range cannot serve these two files (another file system kind, an
// old kernel, a special file): reads and writes can.
bool KernelCopyRefused(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF ||
         error == ETXTBSY;
}

// A file reached through FUSE (a network volume's client, say) may be mounted
// for direct reads and writes, so that every read asks the server for what
// another machine last wrote. The kernel's own copies (clones,
// copy_file_range, which falls back to the page cache there) do not go that
// way: they can hand over bytes the server has long since replaced. Such a
// file is copied with reads and writes.
constexpr long kFuseMagic = 0x65735546;

bool KernelCopyMayBeStale(int handle) {
  struct statfs system;
  return ::fstatfs(handle, &system) == 0 && system.f_type == kFuseMagic;
}

struct CopyState {
  int from, to;
  int64_t total;
  int64_t& copied;
  bool& noRoom;
  const CopySlice& sliceDone;
};

int NoRoom(CopyState& copy) {
  copy.noRoom = true;
  return 0;
}

// Each slice is one file operation for the fault hook, on the destination.
int SliceFault(CopyState& copy) {
  bool noRoom = false;
  int fault = NextWriteFault(OsHandlePath(copy.to), noRoom);
  if (noRoom) copy.noRoom = true;
  return fault;
}

void Landed(CopyState& copy, int64_t length) {
  const int64_t offset = copy.copied;
  copy.copied += length;
  if (copy.sliceDone) copy.sliceDone(offset, length, copy.total);
}

// The rest of the file through a buffer.
int CopyByBuffer(CopyState& copy) {
  std::vector<uint8_t> buffer(kSlice);
  for (;;) {
    if (int fault = SliceFault(copy)) return fault;
    if (copy.noRoom) return 0;
    ssize_t got = ::pread(copy.from, buffer.data(), buffer.size(), copy.copied);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return DosErrorFromErrno(errno, {}, false);
    if (got == 0) return 0;
    for (ssize_t put = 0; put < got;) {
      ssize_t written = ::pwrite(copy.to, buffer.data() + put, static_cast<size_t>(got - put), copy.copied + put);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && IsDiskFull(errno)) return NoRoom(copy);
      if (written < 0) return DosErrorFromErrno(errno, {}, false);
      if (written == 0) return NoRoom(copy);
      put += written;
    }
    Landed(copy, got);
  }
}

}  // namespace

int OsCopyFileData(int fromHandle, int toHandle, int64_t& copied, bool& noRoom, const CopySlice& sliceDone) {
  copied = 0;
  noRoom = false;
  struct stat info;
  if (::fstat(fromHandle, &info) != 0) return DosErrorFromErrno(errno, {}, false);
  CopyState copy{fromHandle, toHandle, info.st_size, copied, noRoom, sliceDone};
  if (int fault = SliceFault(copy)) return fault;
  if (noRoom) return 0;
  if (KernelCopyMayBeStale(fromHandle)) return CopyByBuffer(copy);
  if (copy.total > 0 && ::ioctl(toHandle, FICLONE, fromHandle) == 0) {
    Landed(copy, copy.total);
    return 0;
  }
  for (;;) {
    loff_t in = copied, out = copied;
    ssize_t moved = ::copy_file_range(fromHandle, &in, toHandle, &out, kSlice, 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0 && IsDiskFull(errno)) return NoRoom(copy);
    if (moved < 0 && KernelCopyRefused(errno)) return CopyByBuffer(copy);
    if (moved < 0) return DosErrorFromErrno(errno, {}, false);
    if (moved == 0) return 0;
    Landed(copy, moved);
    if (int fault = SliceFault(copy)) return fault;
    if (noRoom) return 0;
  }
}

int OsStartWriteback(int handle, int64_t offset, int64_t length) {
  if (int fault = NextFileFault(OsHandlePath(handle))) return fault;
  // A file system without the call has nothing started early; the commit still does all.
  if (::sync_file_range(handle, offset, length, SYNC_FILE_RANGE_WRITE) != 0 && errno != EINVAL && errno != ENOSYS &&
      errno != ESPIPE)
    return DosErrorFromErrno(errno, {}, false);
  return 0;
}

}  // namespace platform

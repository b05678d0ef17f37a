#include "platform/os_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/os_file.h"
#include "platform/read_ahead.h"

namespace platform {

namespace {

// A file reached through FUSE may be mounted for direct reads and writes, so
// that every read asks the server for what another machine last wrote. A
// clone does not go that way: it can share blocks the server has long since
// replaced. Such a file is copied with reads and writes.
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

void Landed(CopyState& copy, std::span<const uint8_t> bytes) {
  const int64_t offset = copy.copied;
  copy.copied += static_cast<int64_t>(bytes.size());
  if (copy.sliceDone) copy.sliceDone(offset, bytes, copy.total);
}

// The blocks of the whole file set aside at once: one allocation in place
// of one per block as the writes come, and a full disk found before the
// first write. A file system that cannot set them aside allocates as the
// writes come.
int SetRoomAside(CopyState& copy) {
  if (copy.total == 0 || ::fallocate(copy.to, FALLOC_FL_KEEP_SIZE, 0, copy.total) == 0) return 0;
  if (IsDiskFull(errno)) return NoRoom(copy);
  return 0;
}

// Writing the slice to the disk starts at once, so that it goes on while the
// next slices are copied and the commit later has little left to wait for.
// It promises nothing about the disk: only the commit does. A file system
// without the call has nothing started early.
int StartWriteback(CopyState& copy, int64_t offset, size_t length) {
  if (::sync_file_range(copy.to, offset, static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE) == 0) return 0;
  if (errno == EINVAL || errno == ENOSYS || errno == ESPIPE) return 0;
  return DosErrorFromErrno(errno, {}, false);
}

int WriteSlice(CopyState& copy, std::span<const uint8_t> bytes) {
  for (size_t put = 0; put < bytes.size();) {
    ssize_t written = ::pwrite(copy.to, bytes.data() + put, bytes.size() - put, copy.copied + put);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && IsDiskFull(errno)) return NoRoom(copy);
    if (written < 0) return DosErrorFromErrno(errno, {}, false);
    if (written == 0) return NoRoom(copy);
    put += static_cast<size_t>(written);
  }
  return StartWriteback(copy, copy.copied, bytes.size());
}

// The source through buffers, read ahead while the slices before are
// written.
int CopyByBuffer(CopyState& copy) {
  if (int error = SetRoomAside(copy); error != 0 || copy.noRoom) return error;
  ReadAhead reader(copy.from);
  for (;;) {
    const SliceRead read = ReadSliceAt(reader, copy.copied);
    if (read.error != 0) return DosErrorFromErrno(read.error, {}, false);
    if (read.bytes.empty()) return 0;
    if (int error = WriteSlice(copy, read.bytes); error != 0 || copy.noRoom) return error;
    Landed(copy, read.bytes);
    if (int fault = SliceFault(copy)) return fault;
    if (copy.noRoom) return 0;
  }
}

// The clone holds the whole file already: its bytes go to the caller as
// they are read back from it, each read one file operation.
int HandOverClone(CopyState& copy) {
  copy.copied = 0;
  ReadAhead reader(copy.to);
  for (;;) {
    if (int fault = NextFileFault(OsHandlePath(copy.to))) return fault;
    const SliceRead read = ReadSliceAt(reader, copy.copied);
    if (read.error != 0) return DosErrorFromErrno(read.error, {}, false);
    if (read.bytes.empty()) return 0;
    Landed(copy, read.bytes);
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
  if (!KernelCopyMayBeStale(fromHandle) && copy.total > 0 && ::ioctl(toHandle, FICLONE, fromHandle) == 0)
    return HandOverClone(copy);
  return CopyByBuffer(copy);
}

}  // namespace platform

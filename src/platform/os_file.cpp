#include "platform/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <unordered_map>

#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/host_path.h"

namespace platform {

namespace {

// Host path of every open handle, so the fault hook can pick one file. Made
// on first use and never destroyed: the engine's exit procedure closes files
// while the program ends, after static objects made later than its
// registration are gone, and every file service must still work then.
std::unordered_map<int, std::string>& OpenPaths() {
  static auto* const paths = new std::unordered_map<int, std::string>;
  return *paths;
}

// The view points into the table's string: it stays good while other handles are opened, but not
// after this handle is closed. A handle the table does not know gives an empty view.
std::string_view PathOf(int handle) {
  auto found = OpenPaths().find(handle);
  return found == OpenPaths().end() ? std::string_view{} : std::string_view(found->second);
}

// 0 for a regular file, which then works as if opened blocking; a directory
// is access denied, as on the original system; anything else (a named pipe,
// a device, a socket) is no file of the host's.
int RegularFileOnly(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return DosErrorFromErrno(errno, {}, false);
  if (S_ISDIR(info.st_mode)) return kDosAccessDenied;
  if (!S_ISREG(info.st_mode)) return kDosNotRegularFile;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return DosErrorFromErrno(errno, {}, false);
  return 0;
}

int OpenNative(std::string_view hostPath, int flags, int& handle, mode_t mode = 0666) {
  if (int fault = NextFileFault(hostPath)) return fault;
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  // Without blocking, so that a named pipe in the file's place cannot hold
  // the open until a writer comes; what was opened is then looked at on the
  // descriptor itself, and only a regular file is kept.
  int fd = ::open(native.path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  // O_NOFOLLOW fails with ELOOP on a symbolic link, O_EXCL with EEXIST on
  // anything already there: the program may not write into either.
  if (fd < 0 && (errno == ELOOP || errno == EEXIST)) return kDosAccessDenied;
  if (fd < 0) return DosErrorFromErrno(errno, native.path, true);
  if (int refused = RegularFileOnly(fd)) {
    ::close(fd);
    return refused;
  }
  handle = fd;
  OpenPaths()[fd] = std::string(hostPath);
  return 0;
}

}  // namespace

int OsOpen(std::string_view hostPath, bool readOnly, int& handle) {
  return OpenNative(hostPath, readOnly ? O_RDONLY : O_RDWR, handle);
}

// O_CREAT with O_EXCL makes the check for an existing name and the creation one step, so two
// processes cannot both succeed in making the same file.
int OsCreateNew(std::string_view hostPath, unsigned mode, int& handle) {
  return OpenNative(hostPath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, handle, static_cast<mode_t>(mode));
}

int OsOpenNoLink(std::string_view hostPath, int& handle) { return OpenNative(hostPath, O_RDWR | O_NOFOLLOW, handle); }

int OsRemoveLeftover(std::string_view hostPath) {
  if (int fault = NextFileFault(hostPath)) return fault;
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  struct stat info;
  // lstat examines a symbolic link itself, not its target, so a link to a plain file still fails
  // the S_ISREG test below.
  if (::lstat(native.path.c_str(), &info) != 0)
    return errno == ENOENT ? 0 : DosErrorFromErrno(errno, native.path, false);
  if (!S_ISREG(info.st_mode)) return kDosAccessDenied;
  if (::unlink(native.path.c_str()) != 0) return DosErrorFromErrno(errno, native.path, false);
  return 0;
}

std::string_view OsHandlePath(int handle) { return PathOf(handle); }

void OsKnowHandleAs(int handle, std::string_view hostPath) { OpenPaths()[handle] = std::string(hostPath); }

int OsClose(int handle) {
  // An injected fault returns before the descriptor is closed and leaves its table entry in place,
  // so the caller still owns an open handle.
  if (int fault = NextFileFault(PathOf(handle))) return fault;
  if (::close(handle) != 0) return DosErrorFromErrno(errno, {}, false);
  OpenPaths().erase(handle);
  return 0;
}

int OsErase(std::string_view hostPath) {
  if (int fault = NextFileFault(hostPath)) return fault;
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  if (::unlink(native.path.c_str()) != 0) return DosErrorFromErrno(errno, native.path, false);
  return 0;
}

int OsRename(std::string_view fromHostPath, std::string_view toHostPath) {
  // Only the source path is offered to the fault hook; a fault set for the target name does not
  // stop a rename.
  if (int fault = NextFileFault(fromHostPath)) return fault;
  NativePath from = ResolveHostPath(fromHostPath);
  NativePath to = ResolveHostPath(toHostPath);
  if (!from.resolved || !to.resolved) return kDosPathNotFound;
  // An existing file at the target is replaced in one step, not reported as an error.
  if (::rename(from.path.c_str(), to.path.c_str()) != 0) return DosErrorFromErrno(errno, from.path, false);
  return 0;
}

int OsRead(int handle, int64_t offset, void* buffer, size_t count, size_t& transferred) {
  transferred = 0;
  if (int fault = NextFileFault(PathOf(handle))) return fault;
  ssize_t got;
  // A read interrupted before it moved anything is simply repeated at the same offset.
  do {
    got = ::pread(handle, buffer, count, offset);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return DosErrorFromErrno(errno, {}, false);
  // Reading past the end is no error: 128 bytes asked at offset 200 of a 300-byte file give 100,
  // and at offset 300 give 0.
  transferred = static_cast<size_t>(got);
  return 0;
}

int OsWrite(int handle, int64_t offset, const void* buffer, size_t count, size_t& transferred) {
  transferred = 0;
  bool noRoom = false;
  // The hook has two ways to interfere: an error number, or `noRoom`, which imitates a full disk.
  if (int fault = NextWriteFault(PathOf(handle), noRoom)) return fault;
  if (noRoom) return 0;  // nothing moved, as on a full disk
  ssize_t put;
  do {
    put = ::pwrite(handle, buffer, count, offset);
  } while (put < 0 && errno == EINTR);
  // A full disk returns 0 with `transferred` 0, so a caller must compare `transferred` with
  // `count`; the return value alone does not show that the data was written.
  if (put < 0 && IsDiskFull(errno)) return 0;  // nothing moved: a short write
  if (put < 0) return DosErrorFromErrno(errno, {}, false);
  transferred = static_cast<size_t>(put);
  return 0;
}

int OsTruncate(int handle, int64_t size) {
  if (int fault = NextFileFault(PathOf(handle))) return fault;
  if (::ftruncate(handle, size) != 0) return DosErrorFromErrno(errno, {}, false);
  return 0;
}

int OsFileSize(int handle, int64_t& size) {
  if (int fault = NextFileFault(PathOf(handle))) return fault;
  struct stat info;
  if (::fstat(handle, &info) != 0) return DosErrorFromErrno(errno, {}, false);
  size = info.st_size;
  return 0;
}

int OsCommit(int handle) {
  if (int fault = NextFileFault(PathOf(handle))) return fault;
  if (::fsync(handle) != 0) return DosErrorFromErrno(errno, {}, false);
  // Reached only after fsync succeeded, so failed commits are not noted.
  NoteCommit(PathOf(handle));
  return 0;
}

int OsDuplicate(int handle, int& duplicate) {
  if (int fault = NextFileFault(PathOf(handle))) return fault;
  // The new descriptor refers to the same open of the file, so it shares the region locks taken
  // through the original. The last argument is the lowest number allowed, here any free one.
  int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return DosErrorFromErrno(errno, {}, false);
  duplicate = fd;
  OpenPaths()[fd] = std::string(PathOf(handle));
  return 0;
}

}  // namespace platform

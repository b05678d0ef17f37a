/*
 * Directory services that take host paths and return 0 or a DOS error. Those that work on a
 * directory itself share NativeDirectory, which consults the fault hook and resolves the path.
 * OsCommitDirectory and OsCheckCreatable instead take the path of an entry and work on the
 * directory that holds it.
 */
#include "platform/os_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/host_path.h"

namespace platform {

namespace {

std::optional<int64_t> freeSpaceForTesting;

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives the current directory.
std::string DirectoryOf(const std::string& nativePath) {
  size_t slash = nativePath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : nativePath.substr(0, slash);
}

// The native path of a directory named by `hostPath`, with or without a
// separator at its end.
int NativeDirectory(std::string_view hostPath, std::string& native) {
  if (int fault = NextFileFault(hostPath)) return fault;
  NativePath resolved = ResolveHostPath(hostPath);
  if (!resolved.resolved) return kDosPathNotFound;
  // An empty path means the current directory. The trailing slashes must go, because with one the
  // system would follow a symbolic link that the lstat and O_NOFOLLOW below are there to catch; a
  // lone "/" is kept.
  native = resolved.path.empty() ? "." : resolved.path;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return 0;
}

}  // namespace

// Syncing a file does not by itself make its directory entry durable, so a create or rename needs
// this as well.
int OsCommitDirectory(std::string_view hostPath) {
  if (int fault = NextFileFault(hostPath)) return fault;
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  int fd = ::open(DirectoryOf(native.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, native.path, true);
  int error = 0;
  // EINVAL means the file system cannot sync a directory, which counts as success. The error is
  // worked out before close can change errno.
  if (::fsync(fd) != 0 && errno != EINVAL) error = DosErrorFromErrno(errno, native.path, false);
  ::close(fd);
  return error;
}

// Only asks and creates nothing, so the answer can be outdated by the time of the create. It does
// not go through the fault hook and is not counted as an operation.
int OsCheckCreatable(std::string_view hostPath, bool plainFileMayGo) {
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  struct stat info;
  // A symbolic link is not followed and is not a regular file, so it is refused even when
  // plainFileMayGo is set.
  if (::lstat(native.path.c_str(), &info) == 0) {
    if (!plainFileMayGo || !S_ISREG(info.st_mode)) return kDosAccessDenied;
  } else if (errno != ENOENT) {
    return DosErrorFromErrno(errno, native.path, false);
  }
  // The effective ids decide, as they do for the create itself.
  if (::faccessat(AT_FDCWD, DirectoryOf(native.path).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return DosErrorFromErrno(errno, native.path, true);
  return 0;
}

int OsMakeDirectory(std::string_view hostPath, unsigned mode) {
  std::string native;
  if (int error = NativeDirectory(hostPath, native)) return error;
  if (::mkdir(native.c_str(), static_cast<mode_t>(mode)) == 0) return 0;
  if (errno != EEXIST) return DosErrorFromErrno(errno, native, true);
  struct stat info;
  if (::lstat(native.c_str(), &info) != 0) return DosErrorFromErrno(errno, native, false);
  // A directory that is already there counts as made, with its mode left alone; a file or a
  // symbolic link in its place is refused.
  return S_ISDIR(info.st_mode) ? 0 : kDosAccessDenied;
}

int OsRemoveDirectory(std::string_view hostPath) {
  std::string native;
  if (int error = NativeDirectory(hostPath, native)) return error;
  // A directory already gone counts as removed, so a repeated call succeeds. One that still has
  // entries fails.
  if (::rmdir(native.c_str()) == 0 || errno == ENOENT) return 0;
  return DosErrorFromErrno(errno, native, false);
}

int OsListDirectory(std::string_view hostPath, std::vector<std::string>& names) {
  names.clear();
  std::string native;
  if (int error = NativeDirectory(hostPath, native)) return error;
  // Never through a symbolic link: what is listed here may be removed.
  int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? kDosAccessDenied : DosErrorFromErrno(errno, native, true);
  // On success the listing owns the descriptor and closedir closes it; only the failure path
  // closes it by hand.
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return DosErrorFromErrno(errno, native, true);
  }
  while (dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(listing);
  return 0;
}

int OsFreeSpace(std::string_view hostPath, int64_t& bytes) {
  std::string native;
  if (int error = NativeDirectory(hostPath, native)) return error;
  // Comes after the path is resolved, so armed faults and unmapped drives still show in tests.
  if (freeSpaceForTesting) {
    bytes = *freeSpaceForTesting;
    return 0;
  }
  struct statvfs disk;
  if (::statvfs(native.c_str(), &disk) != 0) return DosErrorFromErrno(errno, native, false);
  // Counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096 give
  // 4096000 bytes.
  bytes = static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize);
  return 0;
}

void SetFreeSpaceForTesting(std::optional<int64_t> bytes) { freeSpaceForTesting = bytes; }

}  // namespace platform

#include "platform/os_directory_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/host_path.h"
#include "platform/os_file.h"

namespace platform {

namespace {

HandleStatus StatusFrom(const struct stat& info) {
  return HandleStatus{S_ISDIR(info.st_mode), S_ISREG(info.st_mode), static_cast<uint32_t>(info.st_mode & 07777),
                      info.st_uid, static_cast<uint64_t>(info.st_nlink), info.st_size};
}

// O_NOFOLLOW fails with ELOOP on a symbolic link, O_EXCL with EEXIST on
// anything already there, O_DIRECTORY with ENOTDIR on a non-directory.
int OpenError(int error) {
  if (error == ELOOP || error == EEXIST || error == ENOTDIR) return kDosAccessDenied;
  return DosErrorFromErrno(error, {}, true);
}

int Adopted(int fd, std::string_view hostPath, int& handle) {
  handle = fd;
  OsKnowHandleAs(fd, hostPath);
  return 0;
}

std::string ParentOf(const std::string& nativePath) {
  const size_t slash = nativePath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : nativePath.substr(0, slash);
}

}  // namespace

int OsHandleStatus(int handle, HandleStatus& status) {
  if (int fault = NextFileFault(OsHandlePath(handle))) return fault;
  struct stat info;
  if (::fstat(handle, &info) != 0) return DosErrorFromErrno(errno, {}, false);
  status = StatusFrom(info);
  return 0;
}

uint32_t OsEffectiveUser() { return ::geteuid(); }

int OsOpenDirectoryNoLink(std::string_view hostPath, int& handle) {
  if (int fault = NextFileFault(hostPath)) return fault;
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  std::string path = native.path.empty() ? "." : native.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? DosErrorFromErrno(errno, path, true) : OpenError(errno);
  return Adopted(fd, hostPath, handle);
}

int OsOpenToReadAt(int directory, std::string_view name, std::string_view hostPath, int& handle) {
  if (int fault = NextFileFault(hostPath)) return fault;
  const int fd = ::openat(directory, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OpenError(errno);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  return Adopted(fd, hostPath, handle);
}

int OsCreateNewAt(int directory, std::string_view name, std::string_view hostPath, unsigned mode, int& handle) {
  if (int fault = NextFileFault(hostPath)) return fault;
  const int fd = ::openat(directory, std::string(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
  if (fd < 0) return OpenError(errno);
  return Adopted(fd, hostPath, handle);
}

int OsRemoveLeftoverAt(int directory, std::string_view name, std::string_view hostPath) {
  if (int fault = NextFileFault(hostPath)) return fault;
  const std::string entry(name);
  struct stat info;
  if (::fstatat(directory, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? 0 : DosErrorFromErrno(errno, {}, false);
  if (!S_ISREG(info.st_mode)) return kDosAccessDenied;
  if (::unlinkat(directory, entry.c_str(), 0) != 0) return DosErrorFromErrno(errno, {}, false);
  return 0;
}

int OsRenameAt(int directory, std::string_view from, std::string_view to, std::string_view fromHostPath) {
  if (int fault = NextFileFault(fromHostPath)) return fault;
  if (::renameat(directory, std::string(from).c_str(), directory, std::string(to).c_str()) != 0)
    return DosErrorFromErrno(errno, {}, false);
  return 0;
}

int OsListDirectoryAt(int directory, std::string_view hostPath, std::vector<std::string>& names) {
  names.clear();
  if (int fault = NextFileFault(hostPath)) return fault;
  // A listing of its own, from the first entry, leaving `directory` as it was.
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, {}, true);
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return DosErrorFromErrno(errno, {}, true);
  }
  while (dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(listing);
  return 0;
}

int OsPlainFileSizeAt(int directory, std::string_view name, int64_t& size) {
  size = 0;
  struct stat info;
  if (::fstatat(directory, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? 0 : DosErrorFromErrno(errno, {}, false);
  if (S_ISREG(info.st_mode)) size = info.st_size;
  return 0;
}

int OsCommitOpenDirectory(int handle) {
  if (int fault = NextFileFault(OsHandlePath(handle))) return fault;
  if (::fsync(handle) != 0 && errno != EINVAL) return DosErrorFromErrno(errno, {}, false);
  return 0;
}

int OsRemoveOpenDirectory(std::string_view hostPath, int handle) {
  if (int fault = NextFileFault(hostPath)) return fault;
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  std::string path = native.path.empty() ? "." : native.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat there, open;
  if (::fstat(handle, &open) != 0) return DosErrorFromErrno(errno, {}, false);
  if (::lstat(path.c_str(), &there) != 0) return DosErrorFromErrno(errno, path, false);
  if (!S_ISDIR(there.st_mode) || there.st_dev != open.st_dev || there.st_ino != open.st_ino) return kDosAccessDenied;
  if (::rmdir(path.c_str()) != 0) return DosErrorFromErrno(errno, path, false);
  return 0;
}

int OsCanonicalPath(std::string_view hostPath, std::string& canonical) {
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  const size_t slash = native.path.rfind('/');
  const std::string name = slash == std::string::npos ? native.path : native.path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return kDosAccessDenied;
  char real[PATH_MAX];
  if (!::realpath(ParentOf(native.path).c_str(), real)) return DosErrorFromErrno(errno, ParentOf(native.path), false);
  std::string directory = real;
  if (directory.back() != '/') directory += '/';
  if (directory.find('\\') != std::string::npos) return kDosAccessDenied;
  canonical = directory + name;
  return 0;
}

}  // namespace platform

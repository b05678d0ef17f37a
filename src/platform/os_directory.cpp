#include "platform/os_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/host_path.h"

namespace platform {

namespace {

std::string DirectoryOf(const std::string& nativePath) {
  size_t slash = nativePath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : nativePath.substr(0, slash);
}

}  // namespace

int OsCommitDirectory(std::string_view hostPath) {
  if (int fault = NextFileFault(hostPath)) return fault;
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  int fd = ::open(DirectoryOf(native.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, native.path, true);
  int error = 0;
  if (::fsync(fd) != 0 && errno != EINVAL) error = DosErrorFromErrno(errno, native.path, false);
  ::close(fd);
  return error;
}

int OsCheckCreatable(std::string_view hostPath, bool plainFileMayGo) {
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return kDosPathNotFound;
  struct stat info;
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

}  // namespace platform

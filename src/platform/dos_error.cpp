/*
 * Translates errno values into DOS error numbers, looking at the file system only where ENOENT
 * leaves open what is missing.
 */
#include "platform/dos_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace platform {

namespace {

bool ParentDirectoryExists(std::string_view nativePath) {
  std::string path(nativePath);
  size_t slash = path.rfind('/');
  // A bare name lies in the current directory, which is taken to exist.
  if (slash == std::string::npos) return true;
  // For a file directly under the root, cutting at the slash would leave an empty path.
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info;
  return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int DosErrorFromErrno(int error, std::string_view nativePath, bool onOpen) {
  switch (error) {
    case ENOENT:
      return ParentDirectoryExists(nativePath) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case EINVAL:
      return onOpen ? kDosInvalidAccess : kDosGeneralFailure;
    case ESTALE:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case EHOSTDOWN:
      return kDosDriveNotReady;
    default:
      return kDosGeneralFailure;
  }
}

// Kept apart from the mapping above, where these values would fall to the general failure.
bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace platform

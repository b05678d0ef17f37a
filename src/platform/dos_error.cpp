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

int lastGeneralFailureErrno = 0;

int Mapped(int error, std::string_view nativePath, bool onOpen) {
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

}  // namespace

int DosErrorFromErrno(int error, std::string_view nativePath, bool onOpen) {
  const int dosError = Mapped(error, nativePath, onOpen);
  lastGeneralFailureErrno = dosError == kDosGeneralFailure ? error : 0;
  return dosError;
}

int LastGeneralFailureErrno() { return lastGeneralFailureErrno; }

void ForgetGeneralFailureErrno() { lastGeneralFailureErrno = 0; }

std::string DosErrorWords(int dosError) {
  switch (dosError) {
    case kDosFileNotFound: return "file not found";
    case kDosPathNotFound: return "no such directory";
    case kDosTooManyOpenFiles: return "too many open files";
    case kDosAccessDenied: return "permission denied";
    case kDosInvalidHandle: return "invalid handle";
    case kDosInvalidAccess: return "invalid access mode";
    case kDosNotRegularFile: return "it is not a regular file";
    case kDosDriveNotReady: return "the drive or network share is not reachable";
    case kDosGeneralFailure: return "the system refused it (general failure)";
    default: return "DOS error " + std::to_string(dosError);
  }
}

// Kept apart from the mapping above, where these values would fall to the general failure.
bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace platform

/*
 * Turns a DOS error number and the host path it struck into one line of text. The path is resolved
 * afresh here, so the words and the bracketed path show the disk as it is when the report is made.
 */
#include "platform/failure_reason.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/dos_error.h"
#include "platform/host_path.h"

namespace platform {

namespace {

bool IsDirectory(const std::string& nativePath) {
  struct stat info;
  return stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Words(int dosError, std::string_view hostPath, const NativePath& native) {
  // Tested before the error number, because a missing drive setting explains more than the number
  // does. Resolving fails only for text that starts with a letter and a colon, so front() has a
  // character to take.
  if (!native.resolved) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(hostPath.front())));
    return std::string("no DOVETAL_DRIVE_") + drive + " setting for drive " + drive + ":";
  }
  switch (dosError) {
    case kDosFileNotFound: return "file not found";
    case kDosPathNotFound: return "no such directory";
    case kDosTooManyOpenFiles: return "too many open files";
    case kDosAccessDenied: return IsDirectory(native.path) ? "it is a directory" : "permission denied";
    case kDosInvalidHandle: return "invalid handle";
    case kDosInvalidAccess: return "invalid access mode";
    case kDosDriveNotReady: return "the drive or network share is not reachable";
    case kDosGeneralFailure: return "the system refused it (general failure)";
    default: return "DOS error " + std::to_string(dosError);
  }
}

}  // namespace

std::string FailureReason(int dosError, std::string_view hostPath) {
  NativePath native = ResolveHostPath(hostPath);
  std::string reason = "Reason: " + Words(dosError, hostPath, native);
  std::string written(hostPath);
  // Only separators are evened out, so HOST\A.DAT resolving to HOST/A.DAT adds no brackets.
  std::replace(written.begin(), written.end(), '\\', '/');
  if (native.resolved && native.path != written) reason += " (" + native.path + ")";
  return reason;
}

}  // namespace platform

#include "platform/failure_reason.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/dos_error.h"
#include "platform/error_report.h"
#include "platform/host_path.h"

namespace platform {

namespace {

bool IsDirectory(const std::string& nativePath) {
  struct stat info;
  return stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// What stands at a path that is no regular file: " but a named pipe", " but
// a symbolic link to /dev/zero, which is a character device"; empty when
// that cannot be told (it has gone since).
std::string NotRegularKind(std::string_view hostPath) {
  const NativePath native = ResolveHostPath(hostPath);
  struct stat info;
  if (!native.resolved || stat(native.path.c_str(), &info) != 0) return {};
  std::string kind;
  switch (info.st_mode & S_IFMT) {
    case S_IFIFO: kind = "a named pipe"; break;
    case S_IFCHR: kind = "a character device"; break;
    case S_IFBLK: kind = "a block device"; break;
    case S_IFSOCK: kind = "a socket"; break;
    default: return {};
  }
  char target[4096];
  const ssize_t length = readlink(native.path.c_str(), target, sizeof target);
  if (length > 0 && static_cast<size_t>(length) < sizeof target)
    kind = "a symbolic link to " + std::string(target, static_cast<size_t>(length)) + ", which is " + kind;
  return " but " + kind;
}

constexpr std::string_view kNotRegular = " is not a regular file";

std::string Words(int dosError, std::string_view hostPath, const NativePath& native) {
  if (!native.resolved) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(hostPath.front())));
    return std::string("no DOVETAL_DRIVE_") + drive + " setting for drive " + drive + ":";
  }
  switch (dosError) {
    case kDosAccessDenied: return IsDirectory(native.path) ? "it is a directory" : "permission denied";
    case kDosNotRegularFile: return "it" + std::string(kNotRegular) + NotRegularKind(hostPath);
    default: return DosErrorWords(dosError);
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

std::string NotRegularFileText(std::string_view hostPath) {
  return std::string(hostPath) + std::string(kNotRegular) + NotRegularKind(hostPath);
}

void ReportNotRegularFile(std::string_view hostPath) {
  ReportError(std::string(hostPath) + std::string(kNotRegular), true, FailureReason(kDosNotRegularFile, hostPath));
}

}  // namespace platform

#include "platform/environment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/host_path.h"
#include "platform/os_directory.h"

namespace platform {

std::string GetEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

namespace {

// The type bits of what is at `hostPath`; 0 when nothing is.
mode_t TypeAt(std::string_view hostPath) {
  NativePath native = ResolveHostPath(hostPath);
  struct stat info;
  return native.resolved && stat(native.path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

}  // namespace

bool FileExists(std::string_view hostPath) { return TypeAt(hostPath) == S_IFREG; }

bool DirectoryExists(std::string_view hostPath) { return TypeAt(hostPath) == S_IFDIR; }

bool SpecialFileExists(std::string_view hostPath) {
  const mode_t type = TypeAt(hostPath);
  return type != 0 && type != S_IFREG && type != S_IFDIR;
}

bool PathEntryExists(std::string_view hostPath) {
  NativePath native = ResolveHostPath(hostPath);
  struct stat info;
  return native.resolved && lstat(native.path.c_str(), &info) == 0;
}

bool CanWriteFile(std::string_view hostPath) {
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return false;
  struct stat info;
  // Any stat failure, not just a missing file, leads to the check whether the file could be
  // created.
  if (stat(native.path.c_str(), &info) != 0) return OsCheckCreatable(hostPath, false) == 0;
  // The effective ids decide, as they do for the open itself.
  return S_ISREG(info.st_mode) && faccessat(AT_FDCWD, native.path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool DirectoryOnlyOwnUserWrites(std::string_view hostPath) {
  NativePath native = ResolveHostPath(hostPath);
  struct stat info;
  return native.resolved && stat(native.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string OwnDirectory() {
  char buffer[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(length));
  // Keeps the final slash: "/opt/app/run" gives "/opt/app/".
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace platform

#include "platform/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/host_path.h"

namespace platform {

std::string GetEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

bool FileExists(std::string_view hostPath) {
  NativePath native = ResolveHostPath(hostPath);
  struct stat info;
  return native.resolved && stat(native.path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string OwnDirectory() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace platform

#include "support/mount_view.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace support {

std::string SeeMountAt(const std::string& mount, const std::string& path) {
  if (unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace of its own: ") + std::strerror(errno);
  // Private first, so that the bind below stays in this namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mounts not made private: ") + std::strerror(errno);
  if (::mount(mount.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return "cannot bind " + mount + " at " + path + ": " + std::strerror(errno);
  return "";
}

}  // namespace support

#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/host_path.h"
#include "platform/region_lock.h"

namespace platform {

namespace {

constexpr int64_t kWorkingByte = 0;
constexpr int64_t kMachineNameBase = 1024;
constexpr int kMachineNameLength = 64;
constexpr int64_t kNamePositionSpan = 256;
constexpr int64_t kPidBase = 65536;
constexpr int64_t kPidLimit = 4194304;  // the largest process id Linux hands out, plus 1
constexpr unsigned char kFirstNameByte = 0x21, kLastNameByte = 0x7E;

// How often a start refused byte 0 looks again for the holder's pid, which
// the holder locks just after byte 0.
constexpr int kHolderLookups = 10;
constexpr int kHolderLookupPauseMs = 20;

// The lock file, made empty when there is none. -1 with errno set otherwise.
int OpenLockFile(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int handle = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle >= 0 || errno != ENOENT) return handle;
    handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    // EEXIST: another start made it in between, or a dangling link is
    // there; the next open tells which.
    if (handle >= 0 || errno != EEXIST) return handle;
  }
  return -1;
}

InstanceLockOutcome OutcomeOfOpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return InstanceLockOutcome::kNoDirectory;
    case ELOOP:   // a symbolic link (O_NOFOLLOW)
    case EISDIR:
    case ENXIO:   // a socket
      return InstanceLockOutcome::kNotRegularFile;
    default:
      return InstanceLockOutcome::kCannotOpen;
  }
}

std::string OwnMachineName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// The pid and machine name bytes; a name byte outside printable ASCII ends
// the published name there.
void PublishHolder(int handle) {
  OsWriteLockRange(handle, kPidBase + ::getpid(), 1);
  const std::string machine = OwnMachineName();
  for (size_t i = 0; i < machine.size() && i < kMachineNameLength; ++i) {
    const unsigned char byte = static_cast<unsigned char>(machine[i]);
    if (byte < kFirstNameByte || byte > kLastNameByte) break;
    OsWriteLockRange(handle, kMachineNameBase + kNamePositionSpan * static_cast<int64_t>(i) + byte, 1);
  }
}

long FindHolderPid(int handle) {
  int64_t start = 0;
  if (!OsFindLockHeld(handle, kPidBase, kPidLimit, start) || start < kPidBase) return 0;
  return static_cast<long>(start - kPidBase);
}

std::string FindHolderMachine(int handle) {
  std::string machine;
  for (int i = 0; i < kMachineNameLength; ++i) {
    const int64_t position = kMachineNameBase + kNamePositionSpan * i;
    int64_t start = 0;
    if (!OsFindLockHeld(handle, position, kNamePositionSpan, start)) break;
    const int64_t byte = start - position;
    if (byte < kFirstNameByte || byte > kLastNameByte) break;
    machine += static_cast<char>(byte);
  }
  return machine;
}

}  // namespace

InstanceLock TakeInstanceLock(std::string_view homeDir) {
  InstanceLock lock;
  const NativePath native = ResolveHostPath(std::string(homeDir) + std::string(kInstanceLockName));
  if (!native.resolved) return lock;  // a drive with no setting: no directory
  lock.path = native.path;
  const int handle = OpenLockFile(lock.path);
  if (handle < 0) {
    lock.error = errno;
    lock.outcome = OutcomeOfOpenError(lock.error);
    return lock;
  }
  struct stat info;
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    lock.outcome = InstanceLockOutcome::kNotRegularFile;
    return lock;
  }
  for (int lookup = 1;; ++lookup) {
    const int locked = OsWriteLockRange(handle, kWorkingByte, 1);
    if (locked == 0) {
      PublishHolder(handle);
      lock.outcome = InstanceLockOutcome::kHeld;
      lock.handle = handle;
      return lock;
    }
    if (locked != kDosLockViolation) {
      ::close(handle);
      lock.outcome = InstanceLockOutcome::kCannotLock;
      return lock;
    }
    lock.holderPid = FindHolderPid(handle);
    if (lock.holderPid != 0 || lookup == kHolderLookups) break;
    Delay(kHolderLookupPauseMs);
  }
  lock.holderMachine = FindHolderMachine(handle);
  ::close(handle);
  lock.outcome = InstanceLockOutcome::kHeldElsewhere;
  return lock;
}

void ReleaseInstanceLock(InstanceLock& lock) {
  if (lock.handle >= 0) ::close(lock.handle);
  lock.handle = -1;
}

}  // namespace platform

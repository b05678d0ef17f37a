#include "app/host_lock.h"

#include <cstring>
#include <string>

#include "app/console.h"
#include "host/program_values.h"
#include "platform/failures.h"
#include "platform/host_path.h"
#include "platform/instance_lock.h"

namespace app {

namespace {

platform::InstanceLock hostLock;

std::string HolderText(const platform::InstanceLock& lock) {
  if (lock.holderPid == 0) return "its process id is not known";
  std::string text = "process " + std::to_string(lock.holderPid);
  if (!lock.holderMachine.empty()) text += " on machine " + lock.holderMachine;
  return text;
}

// The first line of the refusal, the second one when there is one.
std::string RefusalText(const platform::InstanceLock& lock, const std::string& lockFile, std::string& next) {
  const std::string home = platform::ShownPath(host::programValues.homeDir);
  const std::string cannot = "Dovetal cannot lock the host in " + home + ": ";
  switch (lock.outcome) {
    case platform::InstanceLockOutcome::kHeldElsewhere:
      next = "Only one Dovetal works on a host at a time. Start it again once the other has ended.";
      return "Another Dovetal is working on the host in " + home + " (" + HolderText(lock) + ").";
    case platform::InstanceLockOutcome::kNotRegularFile:
      next = "Remove it by hand; the next start makes a new one.";
      return cannot + lockFile + " is not a regular file.";
    case platform::InstanceLockOutcome::kCannotOpen:
      return cannot + lockFile + " cannot be made or opened for writing (" + std::strerror(lock.error) + ").";
    default:
      return cannot + "the file system of " + lockFile + " grants no byte-range locks.";
  }
}

}  // namespace

void LockHostOrEnd() {
  hostLock = platform::TakeInstanceLock(host::programValues.homeDir);
  if (hostLock.outcome == platform::InstanceLockOutcome::kHeld ||
      hostLock.outcome == platform::InstanceLockOutcome::kNoDirectory)
    return;
  const std::string lockFile =
      platform::ShownPath(host::programValues.homeDir + std::string(platform::kInstanceLockName));
  std::string next;
  ConsoleLine(RefusalText(hostLock, lockFile, next));
  if (!next.empty()) ConsoleLine(next);
  ConsoleLine("Nothing was read or written.");
  throw platform::ProgramEnd{kHostInUseExitCode};
}

void UnlockHost() { platform::ReleaseInstanceLock(hostLock); }

}  // namespace app

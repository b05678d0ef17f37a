#pragma once
// One Dovetal per host: the host's lock (platform/instance_lock.h) is taken
// at start-up, before anything of the host is read or written, and held until
// the process ends.
namespace app {

// The exit code of a start that does not get the host: another Dovetal is
// working on it, or its lock file cannot be used. Nothing was read or
// written.
constexpr int kHostInUseExitCode = 75;

// Takes the lock of host::programValues.homeDir; when it is not to be had, prints why on
// the normal terminal and ends the program with kHostInUseExitCode. A home
// directory that does not exist is let through: nothing of the host can be
// read there, and the start-up says so as it always has.
void LockHostOrEnd();

// Lets the host go at the end of a run (the process's end does it too).
void UnlockHost();

}  // namespace app

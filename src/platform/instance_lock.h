#pragma once
// One Dovetal per host: the lock a running Dovetal holds on DOVETAL.LCK in
// the host's home directory, from before it reads anything of the host until
// the process ends.
//
// DOVETAL.LCK is made once, empty, with O_CREAT|O_EXCL|O_NOFOLLOW (mode 0644
// less the umask), and kept: no later start writes, truncates or touches its
// times, so a start that changes nothing leaves the home directory as it was.
// An existing one is opened O_RDWR|O_NOFOLLOW|O_NONBLOCK|O_CLOEXEC and must be
// a regular file on the opened descriptor; a symbolic link, a directory or a
// FIFO there is refused and left for the operator to remove. Its bytes mean
// nothing; only the open-file-description locks (region_lock.h) on byte
// ranges of it do, each a write lock on one byte, far past its end:
//
//   OFFSET                 SIZE      A LOCK THERE MEANS
//   0                      1         a Dovetal works on this host
//   1024 + 256 * i + c     1         byte i (0..63) of its machine name is c
//                                    (a printable ASCII byte, 0x21..0x7E)
//   65536 + p              1         its process id is p (p < 4,194,304)
//
// Transitions. A start takes byte 0 first, without waiting; only the holder
// of byte 0 takes the others, so they never meet another start's locks. It
// then locks the byte of its process id and those of its machine name, and
// keeps them all until the descriptor closes. A start refused byte 0 tests
// the pid range and each name position with F_OFD_GETLK: where the lock it
// finds starts tells the byte (the call does not name the holding process).
// Between the holder's byte 0 and its pid lock there is a moment where the
// pid cannot be found: the refused start waits a little and tries again
// (byte 0 included, since the holder may have ended meanwhile).
//
// Why these locks:
//  - they go with the last descriptor of the open, so whatever ends the
//    process (an exit, a fault, SIGKILL, a machine that stops and whose
//    client the file server drops) lets go of the host; there is no stale
//    lock file to judge. The descriptor is O_CLOEXEC and never closed while
//    the program runs;
//  - they belong to the open, not the process, so a second open in one
//    process is excluded too (tests run several programs in one process);
//  - NFS forwards them to the server's lock manager, and the cluster file
//    system of the two-machine tests to its servers, so a Dovetal on another
//    machine that shares the home directory meets the same locks, and its
//    refused start reads the holder's pid and machine the same way. Nothing
//    on another machine can be told by a process id alone, hence the name;
//  - the host's nodes never lock this file (they lock only ALLFILES.DIA), so
//    they never wait for a Dovetal, nor it for them.
#include <string>
#include <string_view>

namespace platform {

enum class InstanceLockOutcome {
  kHeld,            // this process holds the host until it ends
  kHeldElsewhere,   // another Dovetal works on the host
  kNoDirectory,     // the home directory does not exist: nothing to lock
  kNotRegularFile,  // DOVETAL.LCK is a link, a directory, a FIFO...
  kCannotOpen,      // DOVETAL.LCK cannot be made or opened for writing
  kCannotLock,      // the file system grants no byte-range locks on it
};

struct InstanceLock {
  InstanceLockOutcome outcome = InstanceLockOutcome::kNoDirectory;
  std::string path;           // the Linux path of DOVETAL.LCK (empty for an unset drive)
  int handle = -1;            // kHeld: the descriptor that holds the locks
  long holderPid = 0;         // kHeldElsewhere: 0 when it could not be read
  std::string holderMachine;  // kHeldElsewhere: empty when it could not be read
  int error = 0;              // kCannotOpen: the errno of the failed call
};

constexpr std::string_view kInstanceLockName = "DOVETAL.LCK";

// Takes the lock of the host whose home directory is `homeDir` (a host path
// that ends in a separator). Never waits for another holder.
InstanceLock TakeInstanceLock(std::string_view homeDir);

// Lets the host go (closes the descriptor); for runs that end without the
// process ending, as in tests. Nothing when the lock is not held.
void ReleaseInstanceLock(InstanceLock& lock);

}  // namespace platform

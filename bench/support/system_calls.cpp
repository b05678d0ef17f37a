/*
 * Counts and times the process's file system calls in the global systemCalls. With the linker's
 * --wrap option a call to pread lands in __wrap_pread, which runs __real_pread, the C library's
 * own, inside Tallied. Reads and writes are split by the kind of file behind the handle, while the
 * other calls share one tally per purpose. Failed calls are tallied like successful ones.
 */
#include "support/system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <string_view>

#include "platform/os_file.h"

namespace bench {

SystemCalls systemCalls;

namespace {

using Clock = std::chrono::steady_clock;

// Runs `call`, adding one call and its time to `tally`; errno stays as the
// call left it.
template <typename Call>
auto Tallied(CallTally& tally, Call call) {
  Clock::time_point start = Clock::now();
  auto result = call();
  // Saved at once, before the clock and the tally can disturb it; callers go on to test errno.
  const int error = errno;
  tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
  ++tally.calls;
  errno = error;
  return result;
}

// Judges by the end of the path alone, case-sensitively: BASE.DAT and MAKEWILD.DAT are both
// kDataFile. The wrappers call it before Tallied starts its clock, so the lookup is not part of
// the measured time.
FileKind KindOf(int handle) {
  std::string_view path = platform::OsHandlePath(handle);
  if (path.ends_with(".DAT")) return kDataFile;
  if (path.ends_with(".IX")) return kIndexFile;
  if (path.ends_with(".DIA")) return kDialogFile;
  return kOtherFile;
}

}  // namespace

// Adds up all the kinds, kOtherFile included; the array reference makes the compiler insist on
// exactly kFileKinds entries.
CallTally Total(const CallTally (&byFile)[kFileKinds]) {
  CallTally total;
  for (const CallTally& tally : byFile) {
    total.calls += tally.calls;
    total.seconds += tally.seconds;
  }
  return total;
}

}  // namespace bench

extern "C" {

int __real_fcntl(int handle, int command, ...);
ssize_t __real_pread(int handle, void* buffer, size_t count, off_t offset);
ssize_t __real_pwrite(int handle, const void* buffer, size_t count, off_t offset);
int __real_fsync(int handle);
int __real_fstat(int handle, struct stat* status);
int __real_ftruncate(int handle, off_t length);
int __real_nanosleep(const struct timespec* pause, struct timespec* left);

// Every command the program gives takes at most one argument, an int or a
// pointer: passed on as a pointer-sized word.
int __wrap_fcntl(int handle, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  // Only the lock commands that do not wait are tallied. The test also has to precede the cast
  // below, since for other commands the argument may be an int and not a pointer to a flock.
  if (command != F_OFD_SETLK && command != F_SETLK) return __real_fcntl(handle, command, argument);
  const bool release = static_cast<const struct flock*>(argument)->l_type == F_UNLCK;
  bench::CallTally& tally = release ? bench::systemCalls.unlocks : bench::systemCalls.locks;
  int result = bench::Tallied(tally, [&] { return __real_fcntl(handle, command, argument); });
  // POSIX lets a conflicting lock fail with either error. Such a call is already in the tally, so
  // `refused` is a part of it.
  if (result != 0 && (errno == EAGAIN || errno == EACCES)) ++bench::systemCalls.refused;
  return result;
}

ssize_t __wrap_pread(int handle, void* buffer, size_t count, off_t offset) {
  return bench::Tallied(bench::systemCalls.reads[bench::KindOf(handle)],
                        [&] { return __real_pread(handle, buffer, count, offset); });
}

ssize_t __wrap_pwrite(int handle, const void* buffer, size_t count, off_t offset) {
  return bench::Tallied(bench::systemCalls.writes[bench::KindOf(handle)],
                        [&] { return __real_pwrite(handle, buffer, count, offset); });
}

int __wrap_fsync(int handle) {
  return bench::Tallied(bench::systemCalls.syncs, [&] { return __real_fsync(handle); });
}

int __wrap_fstat(int handle, struct stat* status) {
  return bench::Tallied(bench::systemCalls.sizes, [&] { return __real_fstat(handle, status); });
}

int __wrap_ftruncate(int handle, off_t length) {
  // Shares its tally with fstat: one size asked and one set make two calls in `sizes`.
  return bench::Tallied(bench::systemCalls.sizes, [&] { return __real_ftruncate(handle, length); });
}

int __wrap_nanosleep(const struct timespec* pause, struct timespec* left) {
  return bench::Tallied(bench::systemCalls.sleeps, [&] { return __real_nanosleep(pause, left); });
}

}  // extern "C"

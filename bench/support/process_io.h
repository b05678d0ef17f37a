#pragma once
// The read and write system calls this process has made, as the kernel
// counts them (/proc/self/io): every call of the read family (read, pread,
// readv, ...) and of the write family, on any file, made by any code of the
// process, a shared library's too. So the engine's jobs and SQLite's are
// counted alike, which the link-time wrappers of system_calls.h cannot do
// for a library linked at run time.
namespace bench {

struct ProcessIo {
  long reads = 0;
  long writes = 0;
};

// Since the process started; zero counts when the kernel does not say.
ProcessIo ProcessIoNow();

// The calls made since `start` (an earlier ProcessIoNow).
ProcessIo ProcessIoSince(const ProcessIo& start);

}  // namespace bench

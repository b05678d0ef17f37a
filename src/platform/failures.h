#pragma once
// The two ways the program ends other than by returning from main.
//
// RunTimeFault: a failed host-file operation that the program does not test
// (read, write, seek, close, rename, erase, a short record) or running out of
// memory. main catches it, runs the fault handler and ends with `number` as
// the exit code. The number is the DOS error code of the failed call where
// there is one (2 file not found, 3 path not found, 5 access denied, 6
// invalid handle, 21 drive not ready, 26 not a regular file, 31 general
// failure), otherwise one of the fault numbers below.
// `where` says what failed on which file ("cannot replace
// /srv/bbs/FILEAREA.DVT"), the file named as it is spelled on disk; with
// the words for the number it is the reason the fault box gives.
//
// ProgramEnd: the orderly end (the closing lines are already on the console);
// main returns `exitCode`, which is 0 for every orderly end but a start
// refused because another Dovetal holds the host (app/host_lock.h).
#include <string>
#include <string_view>

namespace platform {

constexpr int kFaultShortRead = 150;      // fewer bytes read than a record holds
constexpr int kFaultShortWrite = 151;     // fewer bytes written than asked (disk full)
constexpr int kFaultPartialRecord = 152;  // a record file whose length is not whole records
constexpr int kFaultTooManyAreas = 153;   // more file areas than a 16-bit area number can tell apart
constexpr int kFaultOutOfMemory = 160;    // the heap cannot give what is needed

struct RunTimeFault {
  int number;
  std::string where;
  int systemError = 0;  // the errno behind a general failure, when known
};

struct ProgramEnd {
  int exitCode;
};

[[noreturn]] void RaiseFault(int number, std::string where);
// `what` and the file at `hostPath` as the operator finds it: the Linux path
// it resolves to, absolute, spelled as on disk (host_path.h ShownPath).
[[noreturn]] void RaiseFault(int number, std::string_view what, std::string_view hostPath);

// "<where>: <words for the number>", for instance "cannot replace
// /srv/bbs/FILEAREA.DVT: permission denied".
std::string FaultReason(const RunTimeFault& fault);

}  // namespace platform

#pragma once
// The file system calls this process makes, counted and timed: the linker
// routes every call of them in the program's own code (the engine, the host
// files) through counting wrappers (the -Wl,--wrap options of the
// dovetal_bench_pass library). On a network file system each lock call and
// each read, write and sync of a file is one round trip to the file server.
#include <cstdint>

namespace bench {

struct CallTally {
  long calls = 0;
  double seconds = 0;  // spent in the calls
};

// The files of a database (BASE.DAT, BASE.IX, BASE.DIA) and any other.
enum FileKind { kDataFile, kIndexFile, kDialogFile, kOtherFile, kFileKinds };

struct SystemCalls {
  CallTally locks;    // byte-range lock calls that take a range, granted or refused
  long refused = 0;   // of those, refused: another station holds part of the range
  CallTally unlocks;  // byte-range lock calls that release a range
  CallTally reads[kFileKinds], writes[kFileKinds];
  CallTally syncs;
  CallTally sizes;   // a file's size asked (fstat) or set (ftruncate)
  CallTally sleeps;  // the pauses between attempts at a lock another station holds
};

CallTally Total(const CallTally (&byFile)[kFileKinds]);

// Since the program started; a job sets it to {} before it starts.
extern SystemCalls systemCalls;

}  // namespace bench

#pragma once
// A file read from its first byte to its end, slice by slice in order, while
// helper threads read the next slices ahead: taking a slice out of the page
// cache (a copy into this process) costs about as much as hashing it and
// writing it elsewhere together, so the reading of whole files (the copies of
// a run, their hashes, the hash of ALLFILES after the pass) goes several
// times as fast when it is shared out. Read in the caller's thread alone,
// however the kernel was advised, the copies and the hash after the pass
// added 2.4 to 7 points more to a run of 100,000 records (bench/README.md,
// "The whole-file reads in one thread").
//
// A file of one slice or less is read without helpers. The helpers only read
// into the slices' buffers: no fault hook, no exception, no signal (they
// block every signal) is ever seen there, and they are stopped and joined
// before the reader is gone. When no helper can be started the slices are
// read one after the other, as they would be without them.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace platform {

constexpr size_t kReadAheadSlice = 1 << 20;

// A slice's buffer is left as it comes (not cleared): the read fills it.
using SliceBuffer = std::unique_ptr<uint8_t[]>;

struct ReadAheadSlot {
  SliceBuffer bytes;
  int64_t slice = -1;  // the slice whose bytes it holds, -1 while none
  int64_t got = 0;     // bytes read
  int error = 0;       // errno of a failed read
};

struct ReadAhead {
  int handle;
  SliceBuffer own;  // a slice read without the helpers
  std::mutex mutex;          // guards everything below
  std::condition_variable changed;
  std::vector<ReadAheadSlot> slots;
  int64_t nextToRead = 0;  // the next slice a helper takes on
  int64_t released = 0;    // the slices before it are done with
  bool stopping = false;
  bool active = false;  // the helpers read the slices
  std::vector<std::thread> helpers;

  explicit ReadAhead(int fileHandle) : handle(fileHandle) {}
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
};

// One read: its bytes (valid until the next ReadSliceAt on the same reader)
// or the errno of its failure. No bytes and no error: the end of the file.
struct SliceRead {
  std::span<const uint8_t> bytes;
  int error = 0;
};

// The bytes from `offset` on, at most kReadAheadSlice of them. The offsets
// asked for follow on from each other, from 0: each is the last one plus
// the bytes it gave. After a slice shorter than kReadAheadSlice (the end,
// or a file that changes while it is read) the rest is read one slice after
// the other by the caller's thread, so a file that grew meanwhile is read to
// its new end, as a plain loop of reads would.
SliceRead ReadSliceAt(ReadAhead& reader, int64_t offset);

}  // namespace platform

#pragma once
// Copying a whole file from one open handle to another, inside the kernel
// where it can: a clone that shares the blocks on a file system that offers
// one, else copy_file_range in slices, else reads and writes (always for a
// file reached through FUSE, where the kernel's copies may be out of date). Used for the
// copies a processing run keeps of the files it changes, which may be large
// (the file database), and to put them back.
#include <cstdint>
#include <functional>

namespace platform {

// Called after each slice lands in the destination, with where it lies
// there and the size the source had when the copy began. The slice is then
// still in memory, which makes it the cheapest moment to read it back (to
// hash it) and to start it towards the disk.
using CopySlice = std::function<void(int64_t offset, int64_t length, int64_t total)>;

// Copies the source from its first byte to its end onto the destination from
// its first byte (the destination should be empty). Returns 0 or the DOS
// error of the failure. `noRoom` is set when the destination's disk (or
// quota, or file size limit) had no room for the rest: then `copied` bytes
// are there and the copy is not whole.
int OsCopyFileData(int fromHandle, int toHandle, int64_t& copied, bool& noRoom, const CopySlice& sliceDone);

// Starts writing `length` bytes of the file from `offset` to its disk
// without waiting for them, so that they are written while other work goes
// on and a commit later (OsCommit) has less left to wait for. It promises
// nothing about the disk: only OsCommit does.
int OsStartWriteback(int handle, int64_t offset, int64_t length);

}  // namespace platform

#pragma once
// Copying a whole file from one open handle to another, handing every byte
// to the caller on the way (to hash what the copy holds): a clone that
// shares the blocks on a file system that offers one, the clone then read
// back; else reads and writes, each slice read once and written from the
// same buffer it is handed over in. Used for the copies a processing run
// keeps of the files it changes, which may be large (the file database), and
// to put them back.
//
// A kernel copy (copy_file_range) is not used: on a local file system it
// moves the bytes through the page cache as the writes do, and the bytes
// would then have to be read a second time for the caller. For a file
// reached through FUSE (a network volume's client, say), the kernel's own
// copies may even hand over bytes the server has long since replaced.
#include <cstdint>
#include <functional>
#include <span>

namespace platform {

// Called for each slice of the destination, in order from its first byte,
// with where it lies there, its bytes as they were written (valid during the
// call) and the size the source had when the copy began. The slice has been
// started towards the disk.
using CopySlice = std::function<void(int64_t offset, std::span<const uint8_t> bytes, int64_t total)>;

// Copies the source from its first byte to its end onto the destination from
// its first byte (the destination should be empty). Returns 0 or the DOS
// error of the failure. `noRoom` is set when the destination's disk (or
// quota, or file size limit) had no room for the rest: then `copied` bytes
// are there and the copy is not whole. The room for the whole file is asked
// for first, where the file system can set it aside, so a disk that is too
// full usually shows before the first byte is written.
int OsCopyFileData(int fromHandle, int toHandle, int64_t& copied, bool& noRoom, const CopySlice& sliceDone);

}  // namespace platform

#include "platform/read_ahead.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

// Three helpers keep the caller fed on this kind of machine (a slice out of
// the page cache takes about three times as long as hashing it); two
// slots each, so that a helper finds a free one while the caller holds one.
constexpr int kHelpers = 3;
constexpr size_t kSlots = 2 * kHelpers;

// The buffers of the last reader, kept for the next: a fresh buffer costs a
// page fault for every page of it, which is a good part of what reading the
// slice itself costs.
struct SpareBuffers {
  std::mutex mutex;
  std::vector<SliceBuffer> buffers;
};

// Made on first use and never destroyed, as every file service must still
// work while the program ends.
SpareBuffers& Spares() {
  static auto* const spares = new SpareBuffers;
  return *spares;
}

SliceBuffer TakeBuffer() {
  SpareBuffers& spares = Spares();
  std::lock_guard<std::mutex> lock(spares.mutex);
  if (spares.buffers.empty()) return std::make_unique_for_overwrite<uint8_t[]>(kReadAheadSlice);
  SliceBuffer buffer = std::move(spares.buffers.back());
  spares.buffers.pop_back();
  return buffer;
}

void GiveBack(SliceBuffer& buffer) {
  if (!buffer) return;
  SpareBuffers& spares = Spares();
  std::lock_guard<std::mutex> lock(spares.mutex);
  if (spares.buffers.size() <= kSlots) spares.buffers.push_back(std::move(buffer));
  buffer.reset();
}

int64_t ReadWhole(int handle, uint8_t* bytes, int64_t offset, int& error) {
  ssize_t got;
  do {
    got = ::pread(handle, bytes, kReadAheadSlice, offset);
  } while (got < 0 && errno == EINTR);
  error = got < 0 ? errno : 0;
  return got < 0 ? 0 : got;
}

// Takes on the next slice whose slot is free, until the reader stops.
void Help(ReadAhead& reader) {
  std::unique_lock<std::mutex> lock(reader.mutex);
  for (;;) {
    reader.changed.wait(lock, [&] {
      return reader.stopping || reader.nextToRead < reader.released + static_cast<int64_t>(kSlots);
    });
    if (reader.stopping) return;
    const int64_t slice = reader.nextToRead++;
    ReadAheadSlot& slot = reader.slots[static_cast<size_t>(slice) % kSlots];
    lock.unlock();
    int error = 0;
    const int64_t got = ReadWhole(reader.handle, slot.bytes.get(), slice * static_cast<int64_t>(kReadAheadSlice), error);
    lock.lock();
    slot.got = got;
    slot.error = error;
    slot.slice = slice;
    reader.changed.notify_all();
  }
}

void Stop(ReadAhead& reader) {
  {
    std::lock_guard<std::mutex> lock(reader.mutex);
    reader.stopping = true;
    reader.active = false;
  }
  reader.changed.notify_all();
  for (std::thread& helper : reader.helpers) helper.join();
  reader.helpers.clear();
}

// The helpers, from slice `first` on. They start with every signal blocked,
// so that the program's signals keep going to the thread that handles them.
// Without any helper the reader reads on by itself.
void Start(ReadAhead& reader, int64_t first) {
  reader.slots.resize(kSlots);
  for (ReadAheadSlot& slot : reader.slots) slot.bytes = TakeBuffer();
  reader.nextToRead = first;
  reader.released = first;
  sigset_t every, kept;
  sigfillset(&every);
  pthread_sigmask(SIG_SETMASK, &every, &kept);
  try {
    for (int n = 0; n < kHelpers; ++n) reader.helpers.emplace_back(Help, std::ref(reader));
  } catch (const std::system_error&) {
    // As many as could be started; none at all leaves the reading to the caller.
  }
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  reader.active = !reader.helpers.empty();
}

SliceRead ReadOwn(ReadAhead& reader, int64_t offset) {
  if (!reader.own) reader.own = TakeBuffer();
  int error = 0;
  const int64_t got = ReadWhole(reader.handle, reader.own.get(), offset, error);
  return {std::span<const uint8_t>(reader.own.get(), static_cast<size_t>(got)), error};
}

}  // namespace

ReadAhead::~ReadAhead() {
  Stop(*this);
  GiveBack(own);
  for (ReadAheadSlot& slot : slots) GiveBack(slot.bytes);
}

SliceRead ReadSliceAt(ReadAhead& reader, int64_t offset) {
  const int64_t slice = offset / static_cast<int64_t>(kReadAheadSlice);
  // After a whole first slice the rest of the file is worth sharing out.
  if (!reader.active && !reader.stopping && offset == static_cast<int64_t>(kReadAheadSlice)) Start(reader, slice);
  if (!reader.active) return ReadOwn(reader, offset);
  std::unique_lock<std::mutex> lock(reader.mutex);
  // The slice before this one is done with: its slot may be read into again.
  reader.released = slice;
  reader.changed.notify_all();
  ReadAheadSlot& slot = reader.slots[static_cast<size_t>(slice) % kSlots];
  reader.changed.wait(lock, [&] { return slot.slice == slice; });
  const SliceRead read{std::span<const uint8_t>(slot.bytes.get(), static_cast<size_t>(slot.got)), slot.error};
  lock.unlock();
  // A short slice ends the reading ahead; its bytes stay valid, since the
  // helpers are stopped before they could reuse the slot.
  if (read.error != 0 || slot.got < static_cast<int64_t>(kReadAheadSlice)) Stop(reader);
  return read;
}

}  // namespace platform

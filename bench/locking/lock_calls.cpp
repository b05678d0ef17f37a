#include "lock_calls.h"

#include <chrono>
#include <cstdio>

#include "app/page_stack_size.h"
#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "isam/engine.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Divides by `calls`, which must not be 0. Added up over a loop of that many rounds, the results
// give the mean of one round.
double NanosSince(Clock::time_point start, uint32_t calls) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
}

isam::IsamFile* OpenAs(uint16_t station, const std::string& base) {
  isam::engineSettings.stationNumber = station;
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, false, false, false, true);
  return file;
}

bool Failed(const char* what) {
  if (isam::IsamStatus.ok) return false;
  std::fprintf(stderr, "%s failed with status %d\n", what, isam::IsamStatus.code);
  return true;
}

// The time of `calls` rounds of `call`, or -1 when one fails.
template <typename Call>
double TimeCalls(uint32_t calls, Call call) {
  Clock::time_point start = Clock::now();
  for (uint32_t i = 0; i < calls; ++i)
    if (!call(i)) return -1;
  return NanosSince(start, calls);
}

struct Changes {
  double publish = -1, learn = -1;  // ns per call
};

// `calls` rounds of a change of key 1 by the writer (the keys numbered from
// `first`), then the reader's read lock that learns of it. With
// `readerHoldsPages` the reader finds a key of key 1 before each change, so
// that learning it drops the reader's pages of that key.
Changes TimeChanges(isam::IsamFile* writer, isam::IsamFile* reader, uint32_t calls, uint32_t first,
                    bool readerHoldsPages) {
  Changes changes{0, 0};
  for (uint32_t i = 0; i < calls; ++i) {
    if (readerHoldsPages && i > 0) {
      isam::IsamReadLock(reader);
      int32_t reference = 0;
      isam::IndexFind(reader, 1, reference, filedb::PackKey("KEY" + std::to_string(first + i - 1), 9));
      isam::IsamUnlock(reader);
      if (Failed("the reader's find")) return {};
    }
    isam::IsamLock(writer);
    isam::IndexAdd(writer, 1, static_cast<int32_t>(first + i + 1), filedb::PackKey("KEY" + std::to_string(first + i), 9));
    Clock::time_point start = Clock::now();
    isam::IsamUnlock(writer);
    changes.publish += NanosSince(start, calls);
    start = Clock::now();
    isam::IsamReadLock(reader);
    changes.learn += NanosSince(start, calls);
    isam::IsamUnlock(reader);
    if (Failed("a round with a change")) return {};
  }
  return changes;
}

}  // namespace

bool RunLockCalls(const std::string& base, uint32_t calls) {
  app::StartEngine(app::PageFramesWanted(), isam::kFileSharingKind);
  isam::IsamCreate(base, filedb::kSectionLength, filedb::kFileKeyCount, filedb::kFileKeyTable);
  isam::IsamFile* writer = OpenAs(1, base);
  isam::IsamFile* reader = OpenAs(2, base);
  if (Failed("opening the stations")) return false;
  auto pair = [](void (*lock)(isam::IsamFile*), isam::IsamFile* file) {
    return [=](uint32_t) {
      lock(file);
      isam::IsamUnlock(file);
      return isam::IsamStatus.ok;
    };
  };
  // The reader catches up once, so its slot is 0 from then on.
  isam::IsamReadLock(reader);
  isam::IsamUnlock(reader);
  double exclusive = TimeCalls(calls, pair(isam::IsamLock, writer));
  double shared = TimeCalls(calls, pair(isam::IsamReadLock, reader));

  Changes plain = TimeChanges(writer, reader, calls, 0, false);
  Changes cached = TimeChanges(writer, reader, calls, calls, true);
  if (plain.publish < 0 || cached.publish < 0) return false;
  const unsigned frames = isam::frameCount;
  isam::IsamClose(writer);
  isam::IsamClose(reader);
  isam::IsamExit();
  if (exclusive < 0 || shared < 0) return !Failed("a round without a change");
  std::printf("lock calls, %u rounds each, %u page frames (ns per call)\n", calls, frames);
  std::printf("  nothing changed:  IsamLock + IsamUnlock %8.0f   IsamReadLock + IsamUnlock %8.0f\n", exclusive / 2,
              shared / 2);
  std::printf("  one key changed:  IsamUnlock publishing %8.0f   IsamReadLock learning it  %8.0f\n", plain.publish,
              plain.learn);
  std::printf("  the same, the reader holding pages of the key:          IsamReadLock learning it  %8.0f\n",
              cached.learn);
  return true;
}

}  // namespace bench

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

  double publish = 0, learn = 0;
  for (uint32_t i = 0; i < calls; ++i) {
    isam::IsamLock(writer);
    isam::IndexAdd(writer, 1, static_cast<int32_t>(i + 1), filedb::PackKey("KEY" + std::to_string(i), 9));
    Clock::time_point start = Clock::now();
    isam::IsamUnlock(writer);
    publish += NanosSince(start, calls);
    start = Clock::now();
    isam::IsamReadLock(reader);
    learn += NanosSince(start, calls);
    isam::IsamUnlock(reader);
    if (Failed("a round with a change")) return false;
  }
  const unsigned frames = isam::frameCount;
  isam::IsamClose(writer);
  isam::IsamClose(reader);
  isam::IsamExit();
  if (exclusive < 0 || shared < 0) return !Failed("a round without a change");
  std::printf("lock calls, %u rounds each, %u page frames (ns per call)\n", calls, frames);
  std::printf("  nothing changed:  IsamLock + IsamUnlock %8.0f   IsamReadLock + IsamUnlock %8.0f\n", exclusive / 2,
              shared / 2);
  std::printf("  one key changed:  IsamUnlock publishing %8.0f   IsamReadLock learning it  %8.0f\n", publish, learn);
  return true;
}

}  // namespace bench

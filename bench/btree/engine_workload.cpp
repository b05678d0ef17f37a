#include "engine_workload.h"

#include <cstdio>

#include "isam/engine.h"
#include "support/peak_memory.h"

namespace bench {
namespace {

bool Fail(const char* what, uint32_t index) {
  std::fprintf(stderr, "bench_btree: engine %s failed at %u with status %d\n", what, index, isam::IsamStatus.code);
  return false;
}

}  // namespace

bool RunEngineSize(uint32_t count, const std::string& base, SizeResult& result) {
  result.count = count;
  isam::KeySpec keys[10] = {{10, 0}};
  isam::IsamCreate(base, 32, 1, keys);
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, false, false, false, false);
  if (!isam::IsamStatus.ok) return Fail("open", 0);

  std::vector<Phase>& phases = result.phases;
  bool ok = TimePhase(phases, "add", count, [&] {
    for (uint32_t i = 0; i < count; ++i) {
      isam::IndexAdd(file, 1, static_cast<int32_t>(i + 1), KeyFor(i));
      if (!isam::IsamStatus.ok) return Fail("add", i);
    }
    return true;
  });
  ok = ok && TimePhase(phases, "find", count, [&] {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index = Scattered(i, count);
      int32_t reference = 0;
      isam::IndexFind(file, 1, reference, KeyFor(index));
      // The reference must match as well as the status: key index was added with reference index +
      // 1, which is never the initial 0.
      if (!isam::IsamStatus.ok || reference != static_cast<int32_t>(index + 1)) return Fail("find", index);
    }
    return true;
  });
  ok = ok && TimePhase(phases, "walk", count, [&] {
    isam::IndexClear(file, 1);
    int32_t reference = 0;
    std::string key;
    uint32_t seen = 0;
    for (;;) {
      isam::IndexNext(file, 1, reference, key);
      if (!isam::IsamStatus.ok) break;
      ++seen;
    }
    // Any status that is not ok ends the walk, so only the count tells a full walk from one cut
    // short.
    return seen == count || Fail("walk", seen);
  });
  ok = ok && TimePhase(phases, "delete", count, [&] {
    for (uint32_t i = 0; i < count; ++i) {
      // Runs the find order backwards: with 10 keys the finds go 0, 3, 6, ... 4, 7 and the deletes
      // 7, 4, ... 0.
      uint32_t index = Scattered(count - 1 - i, count);
      isam::IndexDelete(file, 1, static_cast<int32_t>(index + 1), KeyFor(index));
      if (!isam::IsamStatus.ok) return Fail("delete", index);
    }
    return true;
  });
  isam::IsamClose(file);
  result.memoryKilobytes = PeakKilobytes();
  return ok;
}

}  // namespace bench

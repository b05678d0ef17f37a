// Adds, finds, a full walk and deletes of N keys on one key of a fresh
// database, with the program's page stack of 8 frames. Prints the cost per
// operation of each phase, how it grows from the first size to the next,
// and the peak memory after each size, which must stay flat: the page stack
// is fixed and the keys are computed, not stored.
//
// Usage: bench_btree [N ...]   (default: 100000 1000000)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "isam/database.h"
#include "isam/key_delete.h"
#include "isam/key_insert.h"
#include "isam/key_search.h"
#include "isam/page_stack.h"
#include "isam/status.h"

namespace {

using Clock = std::chrono::steady_clock;

// Distinct 10-character keys in a scattered order: multiplying by an odd
// constant is a permutation of 32-bit numbers.
std::string KeyFor(uint32_t index, uint32_t spread) {
  char text[16];
  std::snprintf(text, sizeof text, "%010u", index * spread);
  return text;
}
constexpr uint32_t kAddOrder = 2654435761u;
// A prime: for any size it does not divide, i * kOtherOrder mod size visits
// every index once.
constexpr uint64_t kOtherOrder = 1000003u;

uint32_t Scattered(uint64_t i, uint32_t count) { return static_cast<uint32_t>(i * kOtherOrder % count); }

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Phase {
  const char* name;
  double nanosPerOperation;
};

bool Fail(const char* what, uint32_t index) {
  std::fprintf(stderr, "bench_btree: %s failed at %u with status %d\n", what, index, isam::IsamStatus.code);
  return false;
}

bool RunSize(uint32_t count, const std::string& base, std::vector<Phase>& phases) {
  isam::KeySpec keys[10] = {{10, 0}};
  isam::IsamCreate(base, 32, 1, keys);
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, false, false, false, false);
  if (!isam::IsamStatus.ok) return Fail("open", 0);

  auto timed = [&](const char* name, uint32_t operations, auto&& body) {
    auto start = Clock::now();
    bool ok = body();
    double nanos = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    phases.push_back({name, nanos / operations});
    return ok;
  };
  bool ok = timed("add", count, [&] {
    for (uint32_t i = 0; i < count; ++i) {
      isam::IndexAdd(file, 1, static_cast<int32_t>(i + 1), KeyFor(i, kAddOrder));
      if (!isam::IsamStatus.ok) return Fail("add", i);
    }
    return true;
  });
  ok = ok && timed("find", count, [&] {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index = Scattered(i, count);
      int32_t reference = 0;
      isam::IndexFind(file, 1, reference, KeyFor(index, kAddOrder));
      if (!isam::IsamStatus.ok || reference != static_cast<int32_t>(index + 1)) return Fail("find", index);
    }
    return true;
  });
  ok = ok && timed("walk", count, [&] {
    isam::IndexClear(file, 1);
    int32_t reference = 0;
    std::string key;
    uint32_t seen = 0;
    for (;;) {
      isam::IndexNext(file, 1, reference, key);
      if (!isam::IsamStatus.ok) break;
      ++seen;
    }
    return seen == count || Fail("walk", seen);
  });
  ok = ok && timed("delete", count, [&] {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index = Scattered(count - 1 - i, count);
      isam::IndexDelete(file, 1, static_cast<int32_t>(index + 1), KeyFor(index, kAddOrder));
      if (!isam::IsamStatus.ok) return Fail("delete", index);
    }
    return true;
  });
  isam::IsamClose(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint32_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  if (sizes.empty()) sizes = {100000, 1000000};
  for (uint32_t size : sizes)
    if (size == 0 || size % kOtherOrder == 0) {
      std::fprintf(stderr, "bench_btree: choose a size that is not 0 and not a multiple of %llu\n",
                   static_cast<unsigned long long>(kOtherOrder));
      return 2;
    }

  char pattern[] = "/tmp/bench_btree.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  std::string base = std::string(pattern) + "/BENCH";
  isam::IsamInit(0, 0x40000000, 0);
  std::printf("page frames: %u\n", isam::frameCount);

  std::vector<std::vector<Phase>> results;
  for (uint32_t size : sizes) {
    results.emplace_back();
    if (!RunSize(size, base, results.back())) return 1;
    std::printf("%9u keys:", size);
    for (const Phase& phase : results.back()) std::printf("  %s %8.0f ns/op", phase.name, phase.nanosPerOperation);
    std::printf("   peak memory %ld KiB\n", PeakKilobytes());
  }
  for (size_t run = 1; run < results.size(); ++run) {
    std::printf("growth %u -> %u:", sizes[run - 1], sizes[run]);
    for (size_t phase = 0; phase < results[run].size(); ++phase)
      std::printf("  %s x%.2f", results[run][phase].name,
                  results[run][phase].nanosPerOperation / results[run - 1][phase].nanosPerOperation);
    std::printf("\n");
  }
  isam::IsamExit();
  std::filesystem::remove_all(pattern);
  return 0;
}

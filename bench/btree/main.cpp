// Adds, finds, a full walk and deletes of N keys on one key of a fresh
// database, with the program's page stack of 8 frames. Prints the cost per
// operation of each phase, how it grows from the first size to the next,
// and the peak memory after each size, which must stay flat: the page stack
// is fixed and the keys are computed, not stored.
//
// When built with SQLite, the same keys in the same order then run against
// an SQLite database file, once with a cache about the size of the page
// stack and once with SQLite's default cache, and a table sets the engine
// and SQLite side by side per operation and size.
//
// Usage: bench_btree [N ...]   (default: 100000 1000000)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_workload.h"
#include "isam/engine.h"
#include "isam/pager/page_stack.h"
#include "sqlite_workload.h"
#include "workload.h"

namespace {

using bench::SizeResult;

// The page stack's size in KiB, as the small SQLite cache's size: 8 frames
// of 2440 bytes come to 19 KiB, so the cache gets 20.
constexpr int kSmallCacheKilobytes = 20;

void PrintSize(const char* who, const SizeResult& result, const char* memoryName) {
  std::printf("%s %9u keys:", who, result.count);
  for (const bench::Phase& phase : result.phases)
    std::printf("  %s %8.0f ns/op", phase.name, phase.nanosPerOperation);
  std::printf("   %s %ld KiB\n", memoryName, result.memoryKilobytes);
}

void PrintGrowth(const char* who, const std::vector<SizeResult>& results) {
  for (size_t run = 1; run < results.size(); ++run) {
    std::printf("%s growth %u -> %u:", who, results[run - 1].count, results[run].count);
    for (size_t phase = 0; phase < results[run].phases.size(); ++phase)
      std::printf("  %s x%.2f", results[run].phases[phase].name,
                  results[run].phases[phase].nanosPerOperation / results[run - 1].phases[phase].nanosPerOperation);
    std::printf("\n");
  }
}

// One row per size and operation: the engine's ns/op, then each SQLite
// run's ns/op and the engine's cost as a multiple of it.
void PrintSideBySide(const std::vector<SizeResult>& engine, const std::vector<std::vector<SizeResult>>& sqlite,
                     const std::vector<bench::SqliteCache>& caches) {
  std::printf("\nns/op side by side (engine/SQLite above 1: the engine is slower)\n");
  std::printf("%9s  %-6s  %10s", "keys", "op", "engine");
  for (const bench::SqliteCache& cache : caches) std::printf("  %20s  %13s", cache.label, "engine/SQLite");
  std::printf("\n");
  for (size_t run = 0; run < engine.size(); ++run)
    for (size_t phase = 0; phase < engine[run].phases.size(); ++phase) {
      double ours = engine[run].phases[phase].nanosPerOperation;
      std::printf("%9u  %-6s  %10.0f", engine[run].count, engine[run].phases[phase].name, ours);
      for (const std::vector<SizeResult>& theirs : sqlite) {
        double other = theirs[run].phases[phase].nanosPerOperation;
        std::printf("  %20.0f  %12.2fx", other, ours / other);
      }
      std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint32_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  if (sizes.empty()) sizes = {100000, 1000000};
  for (uint32_t size : sizes)
    if (size == 0 || size % bench::kOtherOrder == 0) {
      std::fprintf(stderr, "bench_btree: choose a size that is not 0 and not a multiple of %llu\n",
                   static_cast<unsigned long long>(bench::kOtherOrder));
      return 2;
    }

  char pattern[] = "/tmp/bench_btree.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  std::string directory = pattern;
  isam::IsamInit(0, 0x40000000, 0);
  std::printf("page frames: %u of %llu bytes (%llu KiB)\n", isam::frameCount,
              static_cast<unsigned long long>(isam::kFrameBufferCharge),
              static_cast<unsigned long long>(isam::frameCount * isam::kFrameBufferCharge / 1024));
  std::printf("%s\n", bench::SqliteDescription().c_str());

  // The engine runs first, so its peak memory is not raised by SQLite's.
  std::vector<SizeResult> engine;
  for (uint32_t size : sizes) {
    engine.emplace_back();
    if (!bench::RunEngineSize(size, directory + "/BENCH", engine.back())) return 1;
    PrintSize("engine", engine.back(), "peak memory");
  }
  PrintGrowth("engine", engine);
  isam::IsamExit();

  int status = 0;
  if (bench::SqliteAvailable()) {
    std::vector<bench::SqliteCache> caches = {{"SQLite cache -20", -kSmallCacheKilobytes},
                                              {"SQLite default cache", 0}};
    std::vector<std::vector<SizeResult>> sqlite;
    for (const bench::SqliteCache& cache : caches) {
      sqlite.emplace_back();
      for (uint32_t size : sizes) {
        sqlite.back().emplace_back();
        std::string settings;
        if (!bench::RunSqliteSize(size, directory + "/bench.sqlite", cache, sqlite.back().back(), settings)) {
          status = 1;
          break;
        }
        if (size == sizes.front()) std::printf("%s: %s\n", cache.label, settings.c_str());
        PrintSize(cache.label, sqlite.back().back(), "SQLite heap peak");
      }
      if (status != 0) break;
      PrintGrowth(cache.label, sqlite.back());
    }
    if (status == 0) PrintSideBySide(engine, sqlite, caches);
  }
  std::filesystem::remove_all(directory);
  return status;
}

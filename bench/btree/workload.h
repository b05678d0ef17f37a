#pragma once
// The workload both the engine and the SQLite comparison run: the same N
// distinct 10-character keys, added in one scattered order, found and
// deleted in another, and the time each phase costs per operation.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Distinct 10-character keys in a scattered order: multiplying by an odd
// constant is a permutation of 32-bit numbers.
inline std::string KeyFor(uint32_t index) {
  constexpr uint32_t kAddOrder = 2654435761u;
  char text[16];
  std::snprintf(text, sizeof text, "%010u", index * kAddOrder);
  return text;
}

// A prime: for any size it does not divide, i * kOtherOrder mod size visits
// every index once.
constexpr uint64_t kOtherOrder = 1000003u;

// The index of the i-th key to find (and, counted from the end, to delete).
inline uint32_t Scattered(uint64_t i, uint32_t count) { return static_cast<uint32_t>(i * kOtherOrder % count); }

struct Phase {
  const char* name;  // "add", "find", "walk", "delete"
  double nanosPerOperation;
};

// One run of the four phases at one size.
struct SizeResult {
  uint32_t count = 0;
  std::vector<Phase> phases;
  long memoryKilobytes = 0;  // what the run's memory measure reports
};

// Runs body() and records its time divided by the number of operations.
template <typename Body>
bool TimePhase(std::vector<Phase>& phases, const char* name, uint32_t operations, Body&& body) {
  auto start = std::chrono::steady_clock::now();
  bool ok = body();
  double nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  phases.push_back({name, nanos / operations});
  return ok;
}

}  // namespace bench

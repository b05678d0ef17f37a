#pragma once
// The engine's settings: the fixed values of shared use, and the few the
// program sets before IsamInit. The set ones live in one record, so that one
// reset puts them all back (the test fixtures call it after every test).
#include <cstdint>

namespace isam {

constexpr uint16_t kMaxStations = 250;       // station slots under the locking kinds
constexpr int32_t kLockStepMs = 64;          // pause between two lock attempts
constexpr int32_t kReadLockTimeoutMs = 768;  // trying for the own slot
constexpr int32_t kExclusiveLockTimeoutMs = 4 * kReadLockTimeoutMs;  // the exclusive and the open lock

struct EngineSettings {
  // Whether FileFlush may use the system's commit function.
  bool useCommit = true;
  // This station's slot number 1..kMaxStations.
  uint16_t stationNumber = 0;
  // The most frames IsamInit builds when it is not asked for the small page
  // stack: 0 leaves the cap at 65535 (as many as memory allows).
  uint16_t pageFrameLimit = 0;
};
extern EngineSettings engineSettings;

// Every setting back to its initial value.
void ResetEngineSettings();

}  // namespace isam

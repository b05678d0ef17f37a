#include "isam/calls/network_layer.h"

#include "isam/format/net_state.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/region_lock.h"

namespace isam {

namespace {
constexpr int32_t kLongestSleepMs = 3600000;
}  // namespace

// Both locking kinds first test that their service is present. A lock that
// another station holds never raises a critical error here (the locks are
// advisory), so no handler is needed for lock conflicts: they come back as
// failed lock calls.
bool StartNetwork(uint8_t kind) {
  if (kind == kSingleUserKind) {
    stations = 0;
    return true;
  }
  if (kind != kShellLocksKind && kind != kFileSharingKind) return false;
  if (!platform::OsRegionLocksWork()) return false;
  stations = kMaxStations;
  return true;
}

bool StopNetwork() {
  stations = 0;
  return true;
}

// A failure other than another station's lock is not tried again: waiting
// would not mend it.
bool LockRegion(EngineFile& file, int64_t offset, int64_t length, int32_t timeoutMs, int32_t stepMs) {
  if (networkKind == kSingleUserKind) return true;
  int32_t waited = 0;
  for (;;) {
    waited += stepMs;
    int error = platform::OsLockRegion(file.handle, offset, length);
    if (error == 0) return true;
    if (error != platform::kDosLockViolation || waited >= timeoutMs) return false;
    Sleep(stepMs);
  }
}

bool UnlockRegion(EngineFile& file, int64_t offset, int64_t length) {
  if (networkKind == kSingleUserKind) return true;
  return platform::OsUnlockRegion(file.handle, offset, length) == 0;
}

void Sleep(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  platform::Delay(milliseconds > kLongestSleepMs ? kLongestSleepMs : milliseconds);
}

}  // namespace isam

#pragma once
// The locking services of the network kinds, chosen at IsamInit:
//   0  single-user: every lock and release succeeds at once, no station slots;
//   1  the network shell's physical-record locks, and
//   2  the file-sharing locks: on this system both are the byte-range locks
//      of platform/region_lock.h on the DIA file, with kMaxStations slots.
// Which byte ranges mean what is in dialog_area.h.
#include <cstdint>

#include "isam/format/engine_file.h"

namespace isam {

constexpr uint8_t kSingleUserKind = 0;
constexpr uint8_t kShellLocksKind = 1;
constexpr uint8_t kFileSharingKind = 2;

// Starts the network kind and sets `stations`; false when the kind is unknown
// or, for the locking kinds, when this system's byte-range locks do not work.
bool StartNetwork(uint8_t kind);
// The kind's exit step.
bool StopNetwork();

// An exclusive lock on the range, tried every stepMs until the time waited
// reaches timeoutMs (0: one attempt). A range of length 0 is not locked.
bool LockRegion(EngineFile& file, int64_t offset, int64_t length, int32_t timeoutMs, int32_t stepMs);
bool UnlockRegion(EngineFile& file, int64_t offset, int64_t length);

// Waits ms milliseconds (at most one hour; 0 or less returns at once).
void Sleep(int32_t milliseconds);

}  // namespace isam

#pragma once
// The way out of a processing run that another station's lock holds up.
// While processing is under way (from ArmWayOut to DisarmWayOut) every lock
// retry offers ESC on the status line, and the run is given up when
//   - ESC is pressed while "Lock retry #n" shows, or
//   - its calls on ALLFILES have waited for other stations' locks for four
//     minutes in all (kLongestLockWaitMs).
// The wait is counted from the pauses the waiting asked for (the engine's
// lock attempts and the retry pauses, platform::MillisecondsDelayed), so a
// test that shortens the pauses reaches the bound after the same retries as
// a real run. Once the run is given up, every call that meets a conflict is
// given up at once, and processing puts the host back as it was before the
// run.
#include <cstdint>
#include <string>

namespace filedb {

constexpr int64_t kLongestLockWaitMs = 4 * 60 * 1000;

enum class WayOut { kNone, kEscape, kWaitBound };

// Told when the retry message appears (true) and when it goes (false), so
// that the status line can offer ESC meanwhile.
using RetryOfferNotice = void (*)(bool shown);

// From now on the run may be given up; nothing is waited yet, nothing taken.
void ArmWayOut(RetryOfferNotice notice);
void DisarmWayOut();

// The retry loop's part, after each call: the time waited since the last
// call counts when this one met a lock (`conflict`); then the keys typed
// meanwhile are read, and ESC among them counts when the offer was on the
// screen (`offerShown`). Returns the way out taken in this run, if any.
WayOut LookForWayOut(bool conflict, bool offerShown);

// The retry message appears or goes: the notice is told while armed.
void NoteRetryMessage(bool shown);

// The way out taken in this run, and the words for it.
WayOut WayOutTaken();
std::string WayOutReason();

}  // namespace filedb

#pragma once
// Retrying engine calls that meet another station's lock. A call that fails
// with a lock conflict (error class 2) is made again after a random pause of
// 500 to 999 ms, at most 50 times, with "Lock retry #n" shown in the top right
// corner of the screen; then "Unable to lock file " + lockName goes to the
// error log and the call is given up. Each call has its own 50: the count
// goes back to 0 whenever a call ends, given up or not. While a processing
// run may be given up (way_out.h), a conflict after it was is given up at
// once.
#include <string>

namespace filedb {

constexpr int kMaxLockRetries = 50;

extern int retryCount;         // 0..50
extern bool retryShown;        // the retry message is on the screen
extern std::string lockName;   // "FILE" once the database was locked, empty before

// True when the last engine call is finished (success, a failure other than
// a lock conflict, or the retries used up); false when it is to be made again.
bool RetryDone();
bool LockRetry(bool conflict);

// Back to the state before the first call (no count, nothing shown or named).
void ResetRetryState();

}  // namespace filedb

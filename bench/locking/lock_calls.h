#pragma once
// The cost of one lock call on a shared database, in one process with two
// stations (two opens of the database, whose locks exclude each other), with
// the program's page stack.
#include <cstdint>
#include <string>

namespace bench {

// Prints ns per call: IsamLock and IsamUnlock, IsamReadLock and IsamUnlock
// with nothing changed (the fast way), and with a change set: the unlock that
// publishes a change of one key and the read lock of the station that then
// learns of it, once with no page of that key in the reader's frames and once
// with the pages of a find the reader made before the change. The database
// `base` is made afresh.
bool RunLockCalls(const std::string& base, uint32_t calls);

}  // namespace bench

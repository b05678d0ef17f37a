#pragma once
// dovetal-check --repair [--allfiles] BASE: plays a pending journal back,
// checks, and when the check finds anything makes copies of the database's
// files and mends it, one report line for each thing done. A sound database
// is left as it is, not a byte or a time changed. Exit code as the check's:
// 0 sound afterwards, 1 findings are left, 2 nothing was repaired.
#include <string>

int RunRepair(const std::string& base, bool allFiles);

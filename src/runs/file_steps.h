#pragma once
// The file steps of copies and restores. Every failure of one is a run-time
// fault naming what was being done: the copies and the restore test what
// they rely on before they write, so a step that fails then is a fault of
// the system, as a failed write of a host file is.
#include <string>

namespace runs {

// A run-time fault with `dosError` unless it is 0.
void CheckStep(int dosError, const std::string& what);

// Whether a failed open says the file (or its directory) is not there.
bool NotThere(int dosError);

// Opens `path` for reading; false when it is not there.
bool OpenToReadIfThere(const std::string& path, int& handle);

}  // namespace runs

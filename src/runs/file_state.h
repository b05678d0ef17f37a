#pragma once
// What a file is now, as a run record keeps it: there or not, and its size
// and content hash.
#include <cstdint>
#include <functional>
#include <string>

#include "runs/run_record.h"

namespace runs {

using ReadProgress = std::function<void(int64_t bytesRead)>;

// The file at the host path `path`. A file that is not there (nor its
// directory) is absent; one that is there but cannot be opened or read is a
// run-time fault, since nothing can be said of it.
FileState CurrentState(const std::string& path, const ReadProgress& progress = {});

// The same for a file already open.
FileState StateOfOpenFile(int handle, const std::string& path, const ReadProgress& progress = {});

}  // namespace runs

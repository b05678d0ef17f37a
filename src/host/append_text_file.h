#pragma once
// Appending to the program's own text logs (DOVETAL.LOG, DOVETAL.ERR).
#include <string>
#include <string_view>

namespace host {

// Appends `text` to the file at `hostPath`, creating it as `newHostPath` when
// there is none. A log that exists but cannot be opened is a run-time fault,
// never re-created empty, so no earlier entry is lost; so is every failed
// write or close.
void AppendTextFile(const std::string& hostPath, const std::string& newHostPath, std::string_view text);

}  // namespace host

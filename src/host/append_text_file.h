#pragma once
// Appending to the program's own text logs (DOVETAL.LOG, DOVETAL.ERR).
#include <string>
#include <string_view>

namespace host {

// Appends `text`, its control bytes made visible (visible_text.h), to the
// file at `hostPath`, creating it as `newHostPath` when there is none. A log that exists but cannot be opened is a run-time fault,
// never re-created empty, so no earlier entry is lost; so is every failed
// write or close. Nothing is written through a symbolic link: one in the
// log's place cannot be opened or created.
void AppendTextFile(const std::string& hostPath, const std::string& newHostPath, std::string_view text);

// The checks AppendTextFile makes before it writes, made now with nothing
// written and reported as it would: the log opens, or it could be created.
void CheckTextFileAppendable(const std::string& hostPath, const std::string& newHostPath);

}  // namespace host

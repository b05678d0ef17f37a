#pragma once
// DOVETAL.ERR, the error log, in the current directory (not the home
// directory). A text file with lines ending in CR LF, only ever appended to.
// What one run adds:
//
//   once, before its first message:
//     ------------------------------------------------------------------------------   (78 hyphens)
//     Dovetal v1.07, <copyright notice>
//     Date: mm/dd/yyyy
//   for every message:
//     <empty line>
//     <message>
//     <reason>          only when the report gives one ("Reason: file not found")
//
// Fatal and non-fatal messages look the same; there is no time, severity or
// number. A control byte in a message or reason (a path can hold any) is
// written visibly, in caret notation (platform/visible_text.h).
#include <string>
#include <string_view>

namespace app {

// Appends `message` and `reason` (with the header block first when
// firstErrorOfRun is set, which it then clears). A log that cannot be
// opened, created or written is a run-time fault.
void AppendToErrorLog(std::string_view message, std::string_view reason = {});

// The full path of the log, as the closing lines name it: the working
// directory's DOVETAL.ERR, spelled as on disk.
std::string ErrorLogPath();

}  // namespace app

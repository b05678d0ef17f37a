#pragma once
// Why a file could not be opened, in plain words for the operator: the
// second line of an "Error opening: ..." report.
#include <string>
#include <string_view>

namespace platform {

// "Reason: " and the words for `dosError` (dos_error.h) on `hostPath`: "file
// not found", "no such directory", "permission denied", "it is a directory",
// "no DOVETAL_DRIVE_F setting for drive F:" ... When the path the system was
// given differs from the host's text (a drive setting, a name matched
// without regard to case), that path follows in brackets.
std::string FailureReason(int dosError, std::string_view hostPath);

}  // namespace platform

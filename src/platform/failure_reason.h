#pragma once
// Why a file could not be opened, in plain words for the operator: the
// second line of an "Error opening: ..." report.
#include <string>
#include <string_view>

namespace platform {

// "Reason: " and the words for `dosError` (dos_error.h) on `hostPath`: "file
// not found", "no such directory", "permission denied", "it is a directory",
// "it is not a regular file but a named pipe", "no DOVETAL_DRIVE_F setting for
// drive F:" ... When the path the system was
// given differs from the host's text (a drive setting, a name matched
// without regard to case), that path follows in brackets.
std::string FailureReason(int dosError, std::string_view hostPath);

// "<hostPath> is not a regular file", and what is there when that can be
// told: " but a named pipe", " but a symbolic link to /dev/zero, which is a
// character device". For a file an open refused with kDosNotRegularFile, or
// that a check found.
std::string NotRegularFileText(std::string_view hostPath);

// The fatal report of such a file: "<hostPath> is not a regular file", and
// the reason, which says what is there. It does not return.
void ReportNotRegularFile(std::string_view hostPath);

}  // namespace platform

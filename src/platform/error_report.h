#pragma once
// The one way every step of the program reports a failure.
//
// `ReportError` appends the message to DOVETAL.ERR; with `fatal` it also shows
// it in the error window and ends the program (it never returns). `reason`,
// when given, says why in plain words (failure_reason.h) and goes on a line
// of its own after the message, in the log and in the window. The program
// shell installs the handler that does this at start-up; the layers below it
// (host files, the file database) call `ReportError` without knowing the
// shell. Tests install a handler that records the reports.
#include <string_view>

namespace platform {

using ErrorHandler = void (*)(std::string_view message, bool fatal, std::string_view reason);

void InstallErrorHandler(ErrorHandler handler);

// Fatal reports never return: when the handler returns, ProgramEnd{0} is thrown.
void ReportError(std::string_view message, bool fatal, std::string_view reason = {});

}  // namespace platform

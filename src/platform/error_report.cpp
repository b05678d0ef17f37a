/*
 * Passes each error to the installed handler, if any, then throws ProgramEnd for a fatal one, even
 * without a handler.
 */
#include "platform/error_report.h"

#include "platform/failures.h"

namespace platform {

namespace {
ErrorHandler installedHandler = nullptr;
}

void InstallErrorHandler(ErrorHandler handler) { installedHandler = handler; }

void ReportError(std::string_view message, bool fatal, std::string_view reason) {
  if (installedHandler) installedHandler(message, fatal, reason);
  if (fatal) throw ProgramEnd{0};
}

}  // namespace platform

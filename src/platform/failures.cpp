#include "platform/failures.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"
#include "platform/host_path.h"

namespace platform {

namespace {

std::string FaultWords(const RunTimeFault& fault) {
  switch (fault.number) {
    case kFaultShortRead: return "fewer bytes read than the record holds";
    case kFaultShortWrite: return "fewer bytes written than asked (the disk may be full)";
    case kFaultPartialRecord: return "the file's length is not a whole number of records";
    case kFaultTooManyAreas: return "more file areas than an area number can tell apart";
    case kFaultOutOfMemory: return "not enough memory";
    default: break;
  }
  if (fault.number != kDosGeneralFailure || fault.systemError == 0) return DosErrorWords(fault.number);
  std::string said = std::strerror(fault.systemError);
  if (!said.empty()) said[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(said[0])));
  return "the system refused it (" + said + ")";
}

}  // namespace

void RaiseFault(int number, std::string where) {
  const int systemError = number == kDosGeneralFailure ? LastGeneralFailureErrno() : 0;
  throw RunTimeFault{number, std::move(where), systemError};
}

void RaiseFault(int number, std::string_view what, std::string_view hostPath) {
  RaiseFault(number, std::string(what) + " " + ShownPath(hostPath));
}

std::string FaultReason(const RunTimeFault& fault) { return fault.where + ": " + FaultWords(fault); }

}  // namespace platform

#include "app/error_log.h"

#include <string>

#include "app/shell_state.h"
#include "host/append_text_file.h"
#include "host/program_identity.h"
#include "platform/host_path.h"
#include "ui/text.h"

namespace app {

namespace {
// Found whatever the case of its name; a new log is named in capitals.
constexpr const char* kErrorLogName = "dovetal.err";
constexpr const char* kNewErrorLogName = "DOVETAL.ERR";
}  // namespace

void AppendToErrorLog(std::string_view message, std::string_view reason) {
  std::string text;
  if (shellState.firstErrorOfRun) {
    text += std::string(78, '-') + "\r\n";
    text += std::string(host::kProgramTitle) + ", " + std::string(host::kCopyrightNotice) + "\r\n";
    text += "Date: " + ui::TodayText() + "\r\n";
  }
  text += "\r\n";
  text.append(message);
  text += "\r\n";
  if (!reason.empty()) text.append(reason).append("\r\n");

  host::AppendTextFile(kErrorLogName, kNewErrorLogName, text);
  shellState.firstErrorOfRun = false;
}

std::string ErrorLogPath() { return platform::ShownPath(kErrorLogName); }

}  // namespace app

#include "app/error_log.h"

#include <string>

#include "app/shell_state.h"
#include "host/append_text_file.h"
#include "host/program_identity.h"
#include "ui/text.h"

namespace app {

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

  // Found whatever the case of its name; a new log is named in capitals.
  host::AppendTextFile("dovetal.err", "DOVETAL.ERR", text);
  shellState.firstErrorOfRun = false;
}

}  // namespace app

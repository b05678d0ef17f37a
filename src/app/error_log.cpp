#include "app/error_log.h"

#include <string>

#include "app/shell_state.h"
#include "host/program_identity.h"
#include "platform/failures.h"
#include "platform/os_file.h"
#include "ui/text.h"

namespace app {

namespace {

void Check(int dosError, const char* what) {
  if (dosError != 0) platform::RaiseFault(dosError, std::string("DOVETAL.ERR ") + what);
}

}  // namespace

void AppendToErrorLog(std::string_view message) {
  std::string text;
  if (firstErrorOfRun) {
    text += std::string(78, '-') + "\r\n";
    text += std::string(host::kProgramTitle) + ", " + std::string(host::kCopyrightNotice) + "\r\n";
    text += "Date: " + ui::TodayText() + "\r\n";
  }
  text += "\r\n";
  text.append(message);
  text += "\r\n";

  // Found whatever the case of its name; a new log is named in capitals.
  int handle;
  if (platform::OsOpen("dovetal.err", false, handle) != 0) Check(platform::OsCreate("DOVETAL.ERR", handle), "create");
  int64_t end;
  Check(platform::OsFileSize(handle, end), "size");
  size_t written;
  Check(platform::OsWrite(handle, end, text.data(), text.size(), written), "write");
  if (written != text.size()) platform::RaiseFault(platform::kFaultShortWrite, "DOVETAL.ERR write");
  Check(platform::OsClose(handle), "close");
  firstErrorOfRun = false;
}

}  // namespace app

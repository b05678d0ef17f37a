#include "host/append_text_file.h"

#include "platform/environment.h"
#include "platform/failures.h"
#include "platform/os_file.h"

namespace host {

void AppendTextFile(const std::string& hostPath, const std::string& newHostPath, std::string_view text) {
  int handle = -1;
  int64_t end = 0;
  if (platform::FileExists(hostPath)) {
    if (int error = platform::OsOpen(hostPath, false, handle)) platform::RaiseFault(error, "opening " + hostPath);
    if (int error = platform::OsFileSize(handle, end)) platform::RaiseFault(error, "size of " + hostPath);
  } else if (int error = platform::OsCreate(newHostPath, handle)) {
    platform::RaiseFault(error, "creating " + newHostPath);
  }
  size_t written = 0;
  if (int error = platform::OsWrite(handle, end, text.data(), text.size(), written))
    platform::RaiseFault(error, "writing " + hostPath);
  if (written != text.size()) platform::RaiseFault(platform::kFaultShortWrite, "short write to " + hostPath);
  if (int error = platform::OsClose(handle)) platform::RaiseFault(error, "closing " + hostPath);
}

}  // namespace host

#include "host/append_text_file.h"

#include "platform/environment.h"
#include "platform/failures.h"
#include "platform/os_directory.h"
#include "platform/os_file.h"
#include "platform/visible_text.h"

namespace host {

namespace {

constexpr unsigned kLogMode = 0666;  // less the umask, as for any new text file

// Opens the log (created when there is none); returns its handle.
int OpenLog(const std::string& hostPath, const std::string& newHostPath) {
  int handle = -1;
  if (platform::FileExists(hostPath)) {
    if (int error = platform::OsOpenNoLink(hostPath, handle)) platform::RaiseFault(error, "opening", hostPath);
  } else if (int error = platform::OsCreateNew(newHostPath, kLogMode, handle)) {
    platform::RaiseFault(error, "creating", newHostPath);
  }
  return handle;
}

}  // namespace

void AppendTextFile(const std::string& hostPath, const std::string& newHostPath, std::string_view rawText) {
  const std::string text = platform::WithControlBytesVisible(rawText);
  int handle = OpenLog(hostPath, newHostPath);
  int64_t end = 0;
  if (int error = platform::OsFileSize(handle, end)) platform::RaiseFault(error, "size of", hostPath);
  size_t written = 0;
  if (int error = platform::OsWrite(handle, end, text.data(), text.size(), written))
    platform::RaiseFault(error, "writing", hostPath);
  if (written != text.size()) platform::RaiseFault(platform::kFaultShortWrite, "short write to", hostPath);
  if (int error = platform::OsClose(handle)) platform::RaiseFault(error, "closing", hostPath);
}

void CheckTextFileAppendable(const std::string& hostPath, const std::string& newHostPath) {
  if (!platform::FileExists(hostPath)) {
    if (int error = platform::OsCheckCreatable(newHostPath, false))
      platform::RaiseFault(error, "creating", newHostPath);
    return;
  }
  int handle = OpenLog(hostPath, newHostPath);
  if (int error = platform::OsClose(handle)) platform::RaiseFault(error, "closing", hostPath);
}

}  // namespace host

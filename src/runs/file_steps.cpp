#include "runs/file_steps.h"

#include "platform/dos_error.h"
#include "platform/failure_reason.h"
#include "platform/failures.h"
#include "platform/os_file.h"

namespace runs {

void CheckStep(int dosError, const std::string& what) {
  if (dosError != 0) platform::RaiseFault(dosError, what);
}

bool NotThere(int dosError) { return dosError == platform::kDosFileNotFound || dosError == platform::kDosPathNotFound; }

bool OpenToReadIfThere(const std::string& path, int& handle) {
  const int error = platform::OsOpen(path, true, handle);
  if (NotThere(error)) return false;
  if (error == platform::kDosNotRegularFile) platform::ReportNotRegularFile(path);
  CheckStep(error, "opening " + path);
  return true;
}

}  // namespace runs

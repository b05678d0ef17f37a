#include "runs/record_check.h"

#include <strings.h>

#include <vector>

#include "host/action_log.h"
#include "runs/run_files.h"

namespace runs {

namespace {

constexpr uint32_t kLargestHostFileMode = 0777;

bool Absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The same file: the same directory, and a name that is the same but for
// case, since host file names are not case-sensitive.
bool SameFile(const std::string& recorded, const std::string& allowed) {
  const size_t recordedName = recorded.rfind('/') + 1, allowedName = allowed.rfind('/') + 1;
  return recorded.compare(0, recordedName, allowed, 0, allowedName) == 0 &&
         strcasecmp(recorded.c_str() + recordedName, allowed.c_str() + allowedName) == 0;
}

std::string RelativeProblem(const std::string& path) {
  return "it names " + path + " by a relative path, as an earlier Dovetal wrote it: which file that is cannot be told";
}

}  // namespace

std::string RecordProblem(const RunRecord& record) {
  std::vector<RunFile> allowed = FilesOfARun();
  for (RunFile& file : allowed) file.path = CanonicalPath(file.path);
  std::vector<bool> named(allowed.size(), false);
  for (const RecordedFile& file : record.files) {
    if (!Absolute(file.path)) return RelativeProblem(file.path);
    size_t match = 0;
    while (match < allowed.size() && (allowed[match].path.empty() || !SameFile(file.path, allowed[match].path)))
      ++match;
    if (match == allowed.size() || allowed[match].role != file.role)
      return "it names " + file.path + ", which is not a file a run of this host changes";
    if (named[match]) return "it names " + file.path + " twice";
    named[match] = true;
    if (file.ownership.mode > kLargestHostFileMode)
      return "it asks for mode " + ModeText(file.ownership.mode) + " for " + file.path + ", more than a host file has";
  }
  if (!Absolute(record.log.path)) return RelativeProblem(record.log.path);
  const std::string log = CanonicalPath(host::ActionLogPath());
  if (log.empty() || !SameFile(record.log.path, log))
    return "it names " + record.log.path + " as the action log, which is not the log this Dovetal writes";
  return {};
}

}  // namespace runs

#include "host/check_host_files.h"

#include "host/action_log.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "host/update_area_counts.h"
#include "platform/environment.h"
#include "platform/failure_reason.h"

namespace host {

namespace {

void CheckRegularFile(const std::string& path) {
  if (platform::SpecialFileExists(path)) platform::ReportNotRegularFile(path);
}

}  // namespace

void CheckHostFilesBeforeWriting(const std::vector<std::string>& runFiles) {
  for (const std::string& path : runFiles) CheckRegularFile(path);
  CheckRegularFile(ActionLogPath());
  CheckFileAreasRewrite();
  CheckConferenceRewrite();
  CheckAreaCountsUpdate();
  CheckSecurityLevelsRewrite();
  CheckActionLog();
}

}  // namespace host

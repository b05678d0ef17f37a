/*
 * Calls the checks of five writing steps in turn; a further step that writes a host file needs its
 * check added here.
 */
#include "host/check_host_files.h"

#include "host/action_log.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "host/update_area_counts.h"

namespace host {

void CheckHostFilesBeforeWriting() {
  CheckFileAreasRewrite();
  CheckConferenceRewrite();
  CheckAreaCountsUpdate();
  CheckSecurityLevelsRewrite();
  CheckActionLog();
}

}  // namespace host

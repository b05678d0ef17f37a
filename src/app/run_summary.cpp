#include "app/run_summary.h"

#include "app/shell_state.h"

#include "filedb/update_pass.h"
#include "host/action_log.h"
#include "host/area_table.h"
#include "platform/host_path.h"
#include "runs/run_files.h"

namespace app {

namespace {

// Only a count of 1 takes the singular: 0 gives "0 areas", 1 gives "1 area".
std::string Areas(int count) { return std::to_string(count) + (count == 1 ? " area" : " areas"); }

}  // namespace

std::vector<std::string> RunSummaryLines() {
  // F10 with nothing changed ends as quitting does: said, so that nobody
  // wonders whether anything was processed.
  if (shellState.nothingToProcess) return {"Nothing to process: no area was moved, deleted or cleared."};
  if (!shellState.changesProcessed) return {};
  host::AreaChanges changes = host::CountAreaChanges(host::areaTable);
  std::vector<std::string> lines;
  lines.push_back("Processed: " + Areas(changes.deleted) + " deleted, " + Areas(changes.cleared) + " cleared, " +
                  Areas(changes.renumbered) + " renumbered.");
  lines.push_back("File records: " + std::to_string(filedb::filesRemoved) + " removed, " +
                  std::to_string(filedb::filesRenumbered) + " renumbered.");
  if (host::actionLogWritten.empty())
    lines.push_back("The action log was not written (no memory for its status window).");
  else
    lines.push_back("Action log: " + platform::ShownPath(host::actionLogWritten));
  lines.push_back("Copies for dovetal --undo: " + platform::ShownPath(runs::RunDirectory()));
  return lines;
}

}  // namespace app

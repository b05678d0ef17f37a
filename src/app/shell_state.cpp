#include "app/shell_state.h"

#include "editor/tag_list.h"
#include "host/action_log.h"

namespace app {

uint8_t savedAttribute = 0x07;
bool errorsOccurred = false;
bool firstErrorOfRun = true;
bool changesProcessed = false;
bool nothingToProcess = false;
std::vector<std::string> closingNotes;
std::vector<std::string> unloggedReport;

void ResetShellState() {
  savedAttribute = 0x07;
  errorsOccurred = false;
  firstErrorOfRun = true;
  unloggedReport.clear();
  changesProcessed = false;
  nothingToProcess = false;
  closingNotes.clear();
  host::actionLogWritten.clear();
  // The tag list points into the area table of the run before; it is
  // emptied while that table still stands.
  editor::EmptyTagList();
}

}  // namespace app

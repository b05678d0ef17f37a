#include "app/shell_state.h"

#include "editor/tag_list.h"
#include "host/action_log.h"
#include "host/program_values.h"

namespace app {

ShellState shellState;

void ResetShellState() {
  shellState = ShellState{};
  host::ResetProgramValues();
  host::actionLogWritten.clear();
  // The tag list points into the area table of the run before; it is
  // emptied while that table still stands.
  editor::EmptyTagList();
}

}  // namespace app

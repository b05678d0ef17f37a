#pragma once
// What a processing run did, in the closing lines before "Thanks for using
// Dovetal v1.07!": the areas deleted, cleared and renumbered, the file
// records the update pass removed and renumbered, where the action log went
// and where the copies for an undo are; or that F10 found nothing to process.
#include <string>
#include <vector>

namespace app {

// The lines, from the area table and the action log's path; none unless
// changesProcessed (shell_state.h), or the one line that nothing was to be
// processed when the editor ended for processing with nothing changed.
std::vector<std::string> RunSummaryLines();

}  // namespace app

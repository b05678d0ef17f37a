#pragma once
// The start of a rewrite by replacement (replace_file.h), the same for
// FILEAREA.DAT and CONFDESC.DAT: with the current file open, its new file
// NAME.$$$ is created, the status window opens over the work and the new file
// takes the current file's owner, group and mode.
#include <string>

#include "host/record_file.h"
#include "host/replace_file.h"

namespace host {

// The two files as the reports name them: built from `homeDir`, as the
// operator knows them.
struct ShownReplacement {
  std::string current;
  std::string temporary;
};

// What StartReplacement and the replacement will need, checked with nothing
// written: `openCurrent` opens the current file at its host path (with the
// checks of its own rewrite) and it is closed again; then CheckReplacement.
void CheckReplacementRewrite(const ShownReplacement& shown,
                             void (*openCurrent)(RecordFile& current, const std::string& hostPath));

// Creates `replacement` at `paths.temporary`, with the record size of
// `current`. One that cannot be created closes `current` and is the fatal
// report "Error opening: " + `shown.temporary`. A status window (titled
// `title`, over columns 20 to 60) that cannot be opened skips the rewrite:
// both files are closed and the answer is false.
bool StartReplacement(RecordFile& current, RecordFile& replacement, const ReplacementPaths& paths,
                      const ShownReplacement& shown, std::string title);

}  // namespace host

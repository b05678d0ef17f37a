#pragma once
// The whole processing run, for the cost of the copies that make it
// undoable (runs/run_copies.h): on the ALLFILES of the pass job plus the host
// files of its 1,000 areas (ten conferences and ten security levels with
// access to every area), with the area table of bench_records.h, as the
// program runs it after F10.
#include <cstdint>
#include <string>

#include "engine_pass.h"

namespace bench {

enum class RunPart {
  copies,   // the copies and the run record alone (runs::SaveRunCopies)
  without,  // every step of the run in the program's order, without the copies
  with,     // the run as F10 makes it (app::ProcessChanges): copies, record and steps
};

// Writes the host files into `homeDir` (ending in '/'), which holds
// ALLFILES, starts the program's own way up to the editor's F10 and times
// `part`. The counts in `result` are the pass's (none for `copies`).
bool RunProcessing(const std::string& homeDir, uint32_t count, uint16_t frames, RunPart part, JobResult& result);

}  // namespace bench

#pragma once
// The check of every file a processing run will write, made before the run
// writes anything (the file database pass included), so that a problem one
// of the later steps would meet stops the run while every file is still as it
// was. First, no file the run reads, copies or writes may be anything but a
// regular file (a named pipe there would hold the run in its open, a device
// feed it without end): such a file is the fatal report "<path> is not a
// regular file". Then each step's own check is used, in the order the steps
// run, and the first problem is reported exactly as that step would report
// it: a fatal "Error opening: " + path, or the step's run-time fault.
#include <string>
#include <vector>

namespace host {

// `runFiles`: the host paths of every file the run may change (those it
// keeps copies of); the action log is checked besides them.
void CheckHostFilesBeforeWriting(const std::vector<std::string>& runFiles);

}  // namespace host

#pragma once
// The check of every file a processing run will write, made before the run
// writes anything (the file database pass included), so that a problem one
// of the later steps would meet stops the run while every file is still as it
// was. Each step's own check is used, in the order the steps run, and the
// first problem is reported exactly as that step would report it: a fatal
// "Error opening: " + path, or the step's run-time fault.
namespace host {

void CheckHostFilesBeforeWriting();

}  // namespace host

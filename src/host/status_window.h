#pragma once
// The status window every processing step shows while it works: framed,
// white on blue with the title white on green, opened with the growing
// effect. A step whose window cannot be opened (no memory) is skipped.
#include <string>

#include "host/record_file.h"

namespace host {

// Turns the growing effect on and opens the window over the given screen
// columns and rows; false (and the growing effect off again) when it cannot
// be opened.
bool OpenStatusWindow(int left, int top, int right, int bottom, std::string title);
// The same for a step that works on `file`: when the window cannot be opened
// the step is skipped, so `file` is closed.
bool OpenStatusWindowOver(RecordFile& file, int left, int top, int right, int bottom, std::string title);
// Closes the window (the screen under it comes back) and turns the growing
// effect off.
void CloseStatusWindow();

}  // namespace host

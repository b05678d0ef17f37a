#pragma once
// The status window of the copies a run makes and of a restore: the work on
// window row 2, the file at hand on row 4 and how far it is on row 5. The
// work is done whether or not the window can be opened: only the display is
// left out then.
#include <cstdint>
#include <string>

namespace runs {

struct ProgressWindow {
  bool open = false;
  int64_t total = 0;  // bytes of all the work, for the percentage
  int64_t done = 0;   // bytes of the files finished
};

ProgressWindow OpenProgressWindow(const std::string& headline, int64_t totalBytes);
// The file at hand now; `bytes` of it done so far; the file done, with
// `bytes` in all.
void ShowFile(ProgressWindow& window, const std::string& name);
void ShowBytes(ProgressWindow& window, int64_t bytes);
void FinishFile(ProgressWindow& window, int64_t bytes);
void CloseProgressWindow(ProgressWindow& window);

}  // namespace runs

#include "runs/progress_window.h"

#include <algorithm>

#include "host/status_window.h"
#include "ui/key_source.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace runs {

namespace {
constexpr int kFileNameWidth = 24;
}  // namespace

ProgressWindow OpenProgressWindow(const std::string& headline, int64_t totalBytes) {
  ProgressWindow window{host::OpenStatusWindow(22, 9, 58, 15, " Status "), totalBytes, 0};
  if (window.open) {
    ui::ClearWindow();
    ui::WriteCentered(2, headline, ui::kNormalText);
  }
  return window;
}

void ShowFile(ProgressWindow& window, const std::string& name) {
  if (!window.open) return;
  ui::WriteCentered(4, "File: " + ui::PadRight(name, kFileNameWidth), ui::kNormalText);
  ShowBytes(window, 0);
}

void ShowBytes(ProgressWindow& window, int64_t bytes) {
  if (!window.open) return;
  const int64_t total = window.total > 0 ? window.total : 1;
  const int64_t percent = std::min<int64_t>(100, (window.done + bytes) * 100 / total);
  ui::WriteRightAligned(5, ui::PadLeft(std::to_string(percent), 3) + "% Done ", ui::kNormalText);
  ui::ShowScreenSoon();
}

void FinishFile(ProgressWindow& window, int64_t bytes) {
  window.done += bytes;
  ShowBytes(window, 0);
}

void CloseProgressWindow(ProgressWindow& window) {
  if (window.open) host::CloseStatusWindow();
  window.open = false;
}

}  // namespace runs

#include "host/status_window.h"

#include <utility>

#include "ui/screen.h"

namespace host {

bool OpenStatusWindow(int left, int top, int right, int bottom, std::string title) {
  ui::SetGrowing(true);
  if (ui::OpenWindow(ui::FramedWindow(left, top, right, bottom, std::move(title)))) return true;
  ui::SetGrowing(false);
  return false;
}

bool OpenStatusWindowOver(RecordFile& file, int left, int top, int right, int bottom, std::string title) {
  if (OpenStatusWindow(left, top, right, bottom, std::move(title))) return true;
  CloseRecordFile(file);
  return false;
}

void CloseStatusWindow() {
  ui::CloseWindow();
  ui::SetGrowing(false);
}

}  // namespace host

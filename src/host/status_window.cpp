/*
 * Wraps the screen's window calls so the growing effect is on from opening until closing, and is
 * switched off again when opening fails.
 */
#include "host/status_window.h"

#include <utility>

#include "ui/screen.h"

namespace host {

bool OpenStatusWindow(int left, int top, int right, int bottom, std::string title) {
  ui::SetGrowing(true);
  ui::WindowSpec spec{left, top, right, bottom, true, kStatusAttribute, kStatusAttribute, 0x2F, std::move(title)};
  if (ui::OpenWindow(spec)) return true;
  ui::SetGrowing(false);
  return false;
}

void CloseStatusWindow() {
  ui::CloseWindow();
  ui::SetGrowing(false);
}

}  // namespace host

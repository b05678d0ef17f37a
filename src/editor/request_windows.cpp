/*
 * Asks the two yes/no questions through one helper that opens the window, writes the warning,
 * takes the answer and closes the window.
 */
#include "editor/request_windows.h"

#include <string_view>

#include "ui/prompt.h"
#include "ui/screen.h"

namespace editor {

namespace {

constexpr uint8_t kRequestAttribute = 0x4F;  // white on red
constexpr uint8_t kWarningAttribute = 0x4E;  // yellow on red

bool AskInRequestWindow(const char* title, std::string_view warning, std::string_view prompt) {
  ui::SetGrowing(true);
  bool opened = ui::OpenWindow({22, 9, 58, 15, true, kRequestAttribute, kRequestAttribute, kRequestAttribute, title});
  if (!opened) {
    // The growing effect is a setting that other windows share, so this early exit switches it off
    // as well.
    ui::SetGrowing(false);
    return false;
  }
  ui::WriteCentered(2, warning, kWarningAttribute);
  bool yes = ui::AskYesNo(prompt, 2, 4, kRequestAttribute, 'N');
  ui::CloseWindow();
  // Switched off only after CloseWindow, so the effect is still set while the window closes.
  ui::SetGrowing(false);
  return yes;
}

}  // namespace

bool ExitRequested() {
  return AskInRequestWindow(" Exit Request ", "All changes will be lost!", "    Abort program (Y/N)");
}

bool ProcessRequested() {
  return AskInRequestWindow(" Process Request ", "The host files will be rewritten!", "  Process the changes (Y/N)");
}

}  // namespace editor

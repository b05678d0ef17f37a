#include "editor/request_windows.h"

#include <initializer_list>
#include <string>

#include "ui/palette.h"
#include "ui/prompt.h"
#include "ui/screen.h"

namespace editor {

namespace {

// The warning lines from window row 2 on, centred; the prompt at column 2 of
// the row after the warning's blank line.
bool AskInRequestWindow(int left, int right, const char* title, std::initializer_list<std::string_view> warning,
                        std::string_view prompt) {
  const int promptRow = 3 + static_cast<int>(warning.size());
  ui::SetGrowing(true);
  bool opened =
      ui::OpenWindow({left, 9, right, 11 + promptRow, true, ui::kAlertText, ui::kAlertText, ui::kAlertText, title});
  if (!opened) {
    ui::SetGrowing(false);
    return false;
  }
  int row = 2;
  for (std::string_view line : warning) ui::WriteCentered(row++, line, ui::kAlertMessage);
  bool yes = ui::AskYesNo(prompt, 2, promptRow, ui::kAlertText, 'N');
  ui::CloseWindow();
  ui::SetGrowing(false);
  return yes;
}

}  // namespace

bool ExitRequested() {
  return AskInRequestWindow(22, 58, " Exit Request ", {"All changes will be lost!"}, "    Abort program (Y/N)");
}

bool ProcessRequested() {
  return AskInRequestWindow(22, 58, " Process Request ", {"The host files will be rewritten!"},
                            "  Process the changes (Y/N)");
}

bool CreateRequested(std::string_view directory) {
  // 70 columns inside: a longer directory keeps its end, where its own name is.
  constexpr size_t kRoom = 66;
  std::string shown(directory);
  if (shown.size() > kRoom) shown = "..." + shown.substr(shown.size() - (kRoom - 3));
  return AskInRequestWindow(5, 76, " Create Request ", {"ALLFILES is not in the database directory", shown},
                            "           Create an empty file database there (Y/N)");
}

}  // namespace editor

#include "editor/message_windows.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/key_source.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace editor {

namespace {

// The lines are written from the window's first row; the first is empty.
void ShowMessage(const char* title, std::initializer_list<std::string_view> lines) {
  ui::SetGrowing(false);
  if (!ui::OpenWindow({3, 8, 77, 17, true, ui::kAlertMessage, ui::kAlertMessage, ui::kAlertText, title})) return;
  int row = 2;
  for (std::string_view line : lines) ui::WriteAt(1, row++, line, ui::kAlertMessage);
  ui::ReadKey();
  ui::CloseWindow();
}

constexpr std::string_view kPressAnyKey = "                            Press any key.....";

}  // namespace

void ShowNothingTaggedError() {
  ShowMessage(" Insert Error! ", {" You will have to tag something in order to do an insert!", "", kPressAnyKey});
}

// The message is 73 characters long, exactly the inside width of a window from column 3 to 77, so
// any longer wording needs a second line.
void ShowTaggedTargetError() {
  ShowMessage(" Insert Error! ",
              {" Uh, I don't think I'll do that!   Please select another insert position.", "", kPressAnyKey});
}

void ShowTagLimitError() {
  ShowMessage(" Tagging Error! ", {" Sorry, you will have to untag a previous selection.  Our tag limit is",
                                   " set at 99 areas.", kPressAnyKey});
}

}  // namespace editor

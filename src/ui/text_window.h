#pragma once
// A framed window that shows lines of text: the help window and the preview.
// Lines wider than the window are cut; the caller wraps what must be read
// whole.
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen.h"

namespace ui {

enum class TextWindowClose {
  AnyKey,  // every key closes the window
  Escape,  // only ESC closes it; arrows, PgUp, PgDn, Home and End scroll
};

// Opens the window, shows the lines from the first and waits for the key that
// closes it. When not every line fits, the bottom frame shows which lines
// are in view ("Lines 1-19 of 42"). `hint` (may be empty) stands at the left
// of the bottom frame. False when the window could not be opened.
bool ShowTextWindow(const WindowSpec& spec, const std::vector<std::string>& lines, TextWindowClose close,
                    std::string_view hint);

}  // namespace ui

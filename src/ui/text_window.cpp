#include "ui/text_window.h"

#include <algorithm>

#include "ui/key_source.h"
#include "ui/text.h"

namespace ui {

namespace {

// The first line to show for a key, kept so that the last page is full.
int Scrolled(Key key, int first, int visible, int count) {
  int last = std::max(count - visible, 0);
  switch (key) {
    case kKeyUp: return std::max(first - 1, 0);
    case kKeyDown: return std::min(first + 1, last);
    case kKeyPgUp: return std::max(first - visible, 0);
    case kKeyPgDn: return std::min(first + visible, last);
    case kKeyHome: return 0;
    case kKeyEnd: return last;
    default: return first;
  }
}

void DrawLines(const WindowSpec& spec, const std::vector<std::string>& lines, int first, std::string_view hint) {
  int width = WindowInnerWidth(), visible = WindowInnerHeight();
  int count = static_cast<int>(lines.size());
  for (int row = 0; row < visible; ++row) {
    int index = first + row;
    std::string text = index < count ? lines[index] : std::string();
    WriteAt(1, row + 1, PadRight(text, width).substr(0, width), spec.windowAttribute);
  }
  // The bottom frame carries the hint and, when scrolling is needed, the
  // lines in view; the frame is redrawn under them first.
  if (!spec.framed) return;
  std::string frame(spec.right - spec.left - 1, '\xC4');
  WriteAbsolute(spec.left + 1, spec.bottom, frame, spec.frameAttribute);
  if (!hint.empty()) WriteAbsolute(spec.left + 2, spec.bottom, hint, spec.titleAttribute);
  if (count > visible) {
    std::string position = " Lines " + NumberText(first + 1) + "-" + NumberText(std::min(first + visible, count)) +
                           " of " + NumberText(count) + " ";
    WriteAbsolute(spec.right - 1 - static_cast<int>(position.size()), spec.bottom, position, spec.titleAttribute);
  }
}

}  // namespace

bool ShowTextWindow(const WindowSpec& spec, const std::vector<std::string>& lines, TextWindowClose close,
                    std::string_view hint) {
  if (!OpenWindow(spec)) return false;
  int first = 0;
  for (;;) {
    DrawLines(spec, lines, first, hint);
    Key key = ReadKey();
    if (close == TextWindowClose::AnyKey || key == kKeyEscape) break;
    first = Scrolled(key, first, WindowInnerHeight(), static_cast<int>(lines.size()));
  }
  CloseWindow();
  return true;
}

}  // namespace ui

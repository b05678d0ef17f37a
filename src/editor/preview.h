#pragma once
// F2: what F10 would do, shown without doing any of it. A scrollable window
// lists the areas to be deleted, cleared and renumbered (old and new number,
// name) and every file F10 will write, with the full Linux path it resolves
// to, so that a MAKEWILD.DAT pointing into another host is seen before
// anything is written. Host files outside the home directory are marked.
// ESC closes it. When it cannot be opened (memory) the key is dropped.
#include <string>
#include <vector>

namespace editor {

// The preview's lines for a window `width` columns wide, from the area
// table, listChanged and the host configuration as read.
std::vector<std::string> PreviewLines(int width);

void ShowPreview();

}  // namespace editor

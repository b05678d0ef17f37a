#pragma once
// F1 or ?: the window that lists every key of the area list; any key closes it.
// When it cannot be opened (memory) the key is dropped.
namespace editor {

void ShowHelp();

}  // namespace editor

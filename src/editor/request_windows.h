#pragma once
// The editor's two questions, both in the style of the exit request: white
// on red, columns 22 to 58, rows 9 to 15, opened with the growing effect, a
// warning on window row 2 and a yes/no prompt with the default N on row 4.
// When the window cannot be opened the question is dropped (answered no).
namespace editor {

// ESC with something tagged or changed: " Exit Request ", "All changes will
// be lost!", "    Abort program (Y/N)". True: quit.
bool ExitRequested();

// Ctrl-P or Alt-0, which are easy to press by mistake: " Process Request ",
// "The host files will be rewritten!", "  Process the changes (Y/N)". True:
// process, as F10 does at once.
bool ProcessRequested();

}  // namespace editor

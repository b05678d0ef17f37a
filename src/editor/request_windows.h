#pragma once
// The editor's questions, all in the style of the exit request: white on
// red, columns 22 to 58, rows 9 to 15, opened with the growing effect, a
// warning on window row 2 and a yes/no prompt with the default N on row 4
// (the create and write requests are wider and taller, for their paths). When
// the window cannot be opened the question is dropped (answered no).
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// ESC with something tagged or changed: " Exit Request ", "All changes will
// be lost!", "    Abort program (Y/N)". True: quit.
bool ExitRequested();

// Ctrl-P or Alt-0, which are easy to press by mistake: " Process Request ",
// "The host files will be rewritten!", "  Process the changes (Y/N)". True:
// process, as F10 does at once.
bool ProcessRequested();

// F10 (or Ctrl-P, Alt-0 after its question) with changes on a host whose
// database directory holds no ALLFILES: " Create Request ", "ALLFILES is
// not in the database directory", the directory as screen text (its end when
// it is too long) and "Create an empty file database there (Y/N)", columns 5
// to 76, rows 9 to 16. True: create it and process. A directory that is
// wrong or not mounted yet would otherwise get an empty ALLFILES while the
// real one keeps the old numbering.
bool CreateRequested(std::string_view directory);

// F10 (or Ctrl-P, Alt-0 after its question) with changes when some file the
// run writes lies outside the home directory: " Write Request ", "F10 will
// write outside the home directory:", each path in full (as screen text,
// wrapped at 66 columns), and "Process and write these files (Y/N)",
// columns 5 to 76, from row 9 or higher for many paths. True: process. Asked
// before the create request.
bool WriteOutsideRequested(const std::vector<std::string>& paths);

}  // namespace editor

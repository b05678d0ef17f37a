#include "editor/help_window.h"

#include <string>
#include <vector>

#include "ui/text_window.h"

namespace editor {

namespace {

// 68 x 20 inside, over the middle of the list.
const ui::WindowSpec kHelpWindow = ui::FramedWindow(6, 2, 75, 23, " Keys ");

const std::vector<std::string> kHelpLines = {
    "",
    " Arrows, PgUp, PgDn,   move the highlight",
    " Home, End",
    " Space                 tag the area, or untag it",
    " Alt-I                 insert the tagged areas in front of the",
    "                       highlighted one",
    " Alt-A                 insert the tagged areas after it",
    " Alt-D                 mark the area for deletion (again: unmark)",
    " Alt-C                 mark the area for clearing (again: unmark)",
    " /, F3                 find an area by name; n, F3: the next one",
    " F2                    preview what F10 will do, and every file",
    "                       it will write",
    " F10                   process: carry the changes through the",
    "                       host files, at once",
    " Ctrl-P, Alt-0         process too, after a question",
    " ESC, Ctrl-C           quit (asks first when something is tagged",
    "                       or changed)",
    " F1, ?                 this list",
    "",
    " Alt+letter: ESC, then the letter at once, works as well.",
};

}  // namespace

void ShowHelp() { ui::ShowTextWindow(kHelpWindow, kHelpLines, ui::TextWindowClose::AnyKey, " Press any key "); }

}  // namespace editor

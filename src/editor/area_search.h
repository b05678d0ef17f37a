#pragma once
// Finding an area by its name in a long list: "/" (or F3 before any search)
// asks for a part of a name on row 25, in a line that covers the key bar
// while it is open; Enter moves the highlight to the first area at or after
// the highlighted one whose name holds it, past the last item on to the
// first. "n" or F3 then finds the next one. Names are compared without
// regard to case, code page 437's accented letters included. When no area
// matches, row 25 says so until a key is pressed. Nothing is changed.
#include <string>
#include <string_view>

#include "ui/pick_list.h"

namespace editor {

// The first item from `from` on (wrapping past the last item to item 1)
// whose area's name holds `text`, compared as upper case in code page 437;
// 0 when there is none, or `text` is empty.
int FindArea(std::string_view text, int from);

void StartSearch(ui::PickList& list);  // "/": ask, then find from the highlighted item on
void SearchAgain(ui::PickList& list);  // F3: the next match; asks when nothing was searched yet
void SearchNext(ui::PickList& list);   // "n": the next match; nothing when nothing was searched yet
void ForgetSearch();                   // a new editor run starts without a search

}  // namespace editor

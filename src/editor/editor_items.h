#pragma once
// The editor's items: item i is the i-th entry of the area table, for i up to
// the number of items (areaCount, never more than the table holds; entries
// behind that are neither shown nor editable).
#include <string>

#include "host/area_table.h"

namespace editor {

int ItemCount();
// The area of item i (1-based), nullptr outside 1..ItemCount(). The pick list
// asks for neighbouring items one after another, so the last answer is kept
// as a starting point: a page costs a short walk, not one from the head per
// item, however long the table.
host::AreaNode* ItemArea(int item);
// Drops the kept starting point; called whenever the table is reordered.
void ForgetItemPosition();
// The item number of `area`, 0 when it is not one of the items.
int ItemNumber(const host::AreaNode& area);

// "(*D)", "(*C)", "( p)" for tag position p or "(  )"; then the item number
// and ". " padded on the left to 5 characters; then the name (none for a
// cleared area): "( 2) 12. Games", "(*C)  4. ".
std::string ItemText(int item);

}  // namespace editor

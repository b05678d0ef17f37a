#pragma once
// The editor's commands on the area table, each on the current item of the
// pick list. They change the table, its flags, the tag list and listChanged,
// and move the current item; nothing on disk.
#include "ui/pick_list.h"

namespace editor {

// Space: untag a tagged area (the highlight stays), tag another and move on;
// nothing for a deleted or cleared area; the tagging error at 99 tags.
void ToggleTag(ui::PickList& list);
// Alt-D: unmark (and move on), or mark deleted, unmark cleared and set
// listChanged; a tagged area loses its tag and keeps the highlight, another
// moves on. ToggleClear is the same with deleted and cleared exchanged.
void ToggleDelete(ui::PickList& list);
void ToggleClear(ui::PickList& list);
// Alt-I: moves the tagged areas, in tag order, in front of the current
// area and empties the tag list; the current item number stays. With an
// empty tag list, or a tagged target, an error window and no change; every
// Alt-I with tags sets listChanged, a refused one too.
void InsertTagged(ui::PickList& list);
// Alt-A: the same, but the tagged areas go, in tag order, right after the
// current area (so that they can go behind the last one), and the highlight
// stays on that area; the same errors.
void InsertTaggedAfter(ui::PickList& list);

}  // namespace editor

/*
 * Carries out the list's editing commands on the area under the highlight, changing only memory.
 * Tags choose areas to move, while the delete and clear marks exclude each other and tagging, so
 * marking an area drops its tag and a marked area cannot be tagged. InsertTagged then uses up the
 * whole tag list.
 */
#include "editor/editor_commands.h"

#include "host/program_values.h"
#include "editor/editor_items.h"
#include "editor/message_windows.h"
#include "editor/tag_list.h"

namespace editor {

namespace {

// Past the last item the list starts again at item 1, from the top.
void MoveOn(ui::PickList& list) {
  // With 42 items, moving on from item 42 gives 43, which wraps to 1.
  if (++list.current > list.itemCount) {
    list.current = 1;
    list.firstVisible = 1;
  }
}

// `mark` is the flag being toggled, `other` the one it excludes.
void ToggleMark(ui::PickList& list, bool host::AreaNode::*mark, bool host::AreaNode::*other) {
  host::AreaNode* area = ItemArea(list.current);
  if (!area) return;
  // Taking a mark off does not reset listChanged, so the editor still counts the list as changed.
  if (area->*mark) {
    area->*mark = false;
    MoveOn(list);
    return;
  }
  area->*mark = true;
  area->*other = false;
  host::listChanged = true;
  if (area->tagged) RemoveTag(*area);
  else MoveOn(list);
}

}  // namespace

void ToggleTag(ui::PickList& list) {
  host::AreaNode* area = ItemArea(list.current);
  if (!area || area->deleted || area->cleared) return;
  if (area->tagged) {
    RemoveTag(*area);
    return;
  }
  if (!AppendTag(*area)) {
    ShowTagLimitError();
    return;
  }
  MoveOn(list);
}

void ToggleDelete(ui::PickList& list) { ToggleMark(list, &host::AreaNode::deleted, &host::AreaNode::cleared); }

void ToggleClear(ui::PickList& list) { ToggleMark(list, &host::AreaNode::cleared, &host::AreaNode::deleted); }

void InsertTagged(ui::PickList& list) {
  if (tagList.count == 0) {
    ShowNothingTaggedError();
    return;
  }
  host::listChanged = true;
  host::AreaNode* target = ItemArea(list.current);
  if (!target) return;
  if (target->tagged) {
    ShowTaggedTargetError();
    return;
  }
  // Each area lands directly before the target, so the areas end up in tag order: tagging C, then
  // A, and inserting at D gives C, A, D. The target itself must not be tagged, or it would be
  // unlinked and then linked before itself.
  for (int slot = 0; slot < tagList.count; ++slot) {
    host::AreaNode& moving = *tagList.slots[slot];
    host::UnlinkArea(host::areaTable, moving);
    host::LinkAreaBefore(host::areaTable, moving, *target);
  }
  EmptyTagList();
  ForgetItemPosition();
}

}  // namespace editor

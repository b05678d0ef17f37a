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
  if (area->*mark) {
    area->*mark = false;
    MoveOn(list);
    return;
  }
  area->*mark = true;
  area->*other = false;
  host::programValues.listChanged = true;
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

namespace {

// What both inserts check first: something must be tagged (every insert with
// tags sets listChanged, a refused one too) and the target must not be. The
// target, or nullptr when the insert is refused.
host::AreaNode* InsertTarget(const ui::PickList& list) {
  if (tagList.count == 0) {
    ShowNothingTaggedError();
    return nullptr;
  }
  host::programValues.listChanged = true;
  host::AreaNode* target = ItemArea(list.current);
  if (!target) return nullptr;
  if (target->tagged) {
    ShowTaggedTargetError();
    return nullptr;
  }
  return target;
}

}  // namespace

void InsertTagged(ui::PickList& list) {
  host::AreaNode* target = InsertTarget(list);
  if (!target) return;
  for (int slot = 0; slot < tagList.count; ++slot) {
    host::AreaNode& moving = *tagList.slots[slot];
    host::UnlinkArea(host::areaTable, moving);
    host::LinkAreaBefore(host::areaTable, moving, *target);
  }
  EmptyTagList();
  ForgetItemPosition();
}

void InsertTaggedAfter(ui::PickList& list) {
  host::AreaNode* target = InsertTarget(list);
  if (!target) return;
  host::AreaNode* last = target;
  for (int slot = 0; slot < tagList.count; ++slot) {
    host::AreaNode& moving = *tagList.slots[slot];
    host::UnlinkArea(host::areaTable, moving);
    host::LinkAreaAfter(host::areaTable, moving, *last);
    last = &moving;
  }
  EmptyTagList();
  ForgetItemPosition();
  list.current = ItemNumber(*target);
}

}  // namespace editor

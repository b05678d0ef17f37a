/*
 * Keeps the ordered tag list and each area's `tagged` flag in step by changing both together.
 */
#include "editor/tag_list.h"

#include <algorithm>

namespace editor {

TagList tagList;

void EmptyTagList() {
  for (host::AreaNode*& slot : tagList.slots) {
    if (slot) slot->tagged = false;
    slot = nullptr;
  }
  tagList.count = 0;
}

// Does not look for the area first, so it is meant for untagged areas only.
bool AppendTag(host::AreaNode& area) {
  if (tagList.count >= kTagLimit) return false;
  tagList.slots[tagList.count++] = &area;
  area.tagged = true;
  return true;
}

void RemoveTag(host::AreaNode& area) {
  auto used = tagList.slots.begin() + tagList.count;
  auto found = std::find(tagList.slots.begin(), used, &area);
  if (found == used) return;
  // With A, B and C tagged, removing B moves C from position 3 to 2 and empties the third slot.
  std::move(found + 1, used, found);
  tagList.slots[--tagList.count] = nullptr;
  area.tagged = false;
}

int TagPosition(const host::AreaNode& area) {
  for (int slot = 0; slot < tagList.count; ++slot)
    if (tagList.slots[slot] == &area) return slot + 1;
  return 0;
}

}  // namespace editor

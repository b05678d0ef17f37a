#pragma once
// The editor's tag list: up to 99 areas in the order they were tagged, held in
// slots filled from the first without gaps. An area is tagged exactly when it
// stands in the list (its `tagged` flag says so too). Emptied before the
// editor starts and by every insert.
#include <array>

#include "host/area_table.h"

namespace editor {

constexpr int kTagLimit = 99;

struct TagList {
  std::array<host::AreaNode*, kTagLimit> slots{};
  int count = 0;
};

extern TagList tagList;

void EmptyTagList();                          // clears every slot and every area's `tagged`
bool AppendTag(host::AreaNode& area);         // false when all 99 slots are taken
void RemoveTag(host::AreaNode& area);         // the areas behind it move up one slot
int TagPosition(const host::AreaNode& area);  // 1..99, or 0 when not tagged

}  // namespace editor

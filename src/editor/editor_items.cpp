#include "editor/editor_items.h"

#include <algorithm>
#include <cstdlib>

#include "host/program_values.h"
#include "editor/tag_list.h"
#include "ui/text.h"

namespace editor {

namespace {

struct ItemPosition {
  int item = 0;  // 0: nothing kept
  host::AreaNode* area = nullptr;
};
ItemPosition kept;

host::AreaNode* Walk(host::AreaNode* from, int steps) {
  for (; from && steps > 0; --steps) from = from->next;
  for (; from && steps < 0; ++steps) from = from->prev;
  return from;
}

}  // namespace

int ItemCount() { return std::clamp(host::programValues.areaCount, 0, host::areaTable.count); }

host::AreaNode* ItemArea(int item) {
  const host::AreaTable& table = host::areaTable;
  if (item < 1 || item > ItemCount()) return nullptr;
  int fromHead = item - 1;
  // Counted from table.count, not ItemCount(), because the tail is the table's last entry even
  // when areaCount is smaller.
  int fromTail = table.count - item;
  // With nothing kept, the distance is one more than fromHead, so the kept branch cannot be
  // chosen. In a table of 100 with item 40 kept, item 42 is 41 steps from the head, 58 from the
  // tail and 2 from the kept node.
  int fromKept = kept.item > 0 ? std::abs(item - kept.item) : fromHead + 1;
  host::AreaNode* area;
  if (fromKept <= fromHead && fromKept <= fromTail) area = Walk(kept.area, item - kept.item);
  else if (fromHead <= fromTail) area = Walk(table.head, fromHead);
  else area = Walk(table.tail, -fromTail);
  kept = {item, area};
  return area;
}

void ForgetItemPosition() { kept = {}; }

int ItemNumber(const host::AreaNode& area) {
  int item = 1;
  for (const host::AreaNode* walk = host::areaTable.head; walk && item <= ItemCount(); walk = walk->next, ++item)
    if (walk == &area) return item;
  return 0;
}

std::string ItemText(int item) {
  const host::AreaNode* area = ItemArea(item);
  if (!area) return {};
  std::string prefix = "(  )";
  if (area->deleted) prefix = "(*D)";
  else if (area->cleared) prefix = "(*C)";
  else if (int position = TagPosition(*area)) prefix.replace(1, 2, ui::PadLeft(ui::NumberText(position), 2));
  std::string text = prefix + ui::PadLeft(ui::NumberText(item) + ". ", 5);
  if (!area->cleared) text += host::AreaName(*area);
  return text;
}

}  // namespace editor

#include "host/area_table.h"

#include <utility>

namespace host {

AreaTable areaTable;

void ClearAreaTable(AreaTable& table) { table = AreaTable{}; }

AreaNode& AppendArea(AreaTable& table, std::string name) {
  AreaNode& node = table.storage.emplace_back();
  node.name = std::move(name);
  node.oldNumber = static_cast<uint16_t>(table.storage.size());
  node.prev = table.tail;
  if (table.tail) table.tail->next = &node;
  else table.head = &node;
  table.tail = &node;
  ++table.count;
  return node;
}

AreaNode* AreaAt(const AreaTable& table, int position) {
  if (position < 1) return nullptr;
  AreaNode* node = table.head;
  for (int i = 1; node && i < position; ++i) node = node->next;
  return node;
}

void UnlinkArea(AreaTable& table, AreaNode& node) {
  if (node.prev) node.prev->next = node.next;
  else table.head = node.next;
  if (node.next) node.next->prev = node.prev;
  else table.tail = node.prev;
  node.prev = node.next = nullptr;
  --table.count;
}

void LinkAreaBefore(AreaTable& table, AreaNode& node, AreaNode& target) {
  node.next = &target;
  node.prev = target.prev;
  if (target.prev) target.prev->next = &node;
  else table.head = &node;
  target.prev = &node;
  ++table.count;
}

void LinkAreaAfter(AreaTable& table, AreaNode& node, AreaNode& target) {
  node.prev = &target;
  node.next = target.next;
  if (target.next) target.next->prev = &node;
  else table.tail = &node;
  target.next = &node;
  ++table.count;
}

std::vector<int> NewAreaNumbers(const AreaTable& table) {
  std::vector<int> numbers(table.storage.size() + 1, 0);
  int number = 0;
  for (const AreaNode* walk = table.head; walk; walk = walk->next)
    if (!walk->deleted) numbers[walk->oldNumber] = ++number;
  return numbers;
}

AreaChanges CountAreaChanges(const AreaTable& table) {
  const std::vector<int> newNumbers = NewAreaNumbers(table);
  AreaChanges changes;
  for (const AreaNode* walk = table.head; walk; walk = walk->next) {
    if (walk->deleted) ++changes.deleted;
    else if (walk->cleared) ++changes.cleared;
    else if (Renumbered(*walk, newNumbers)) ++changes.renumbered;
  }
  return changes;
}

bool Renumbered(const AreaNode& node, const std::vector<int>& newNumbers) {
  return !node.deleted && !node.cleared && newNumbers[node.oldNumber] != node.oldNumber;
}

}  // namespace host

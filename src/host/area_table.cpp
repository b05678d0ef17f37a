#include "host/area_table.h"

#include <algorithm>
#include <utility>

namespace host {

namespace {

constexpr size_t kFirstCapacity = 64;

// Links `node` in between `prev` and `next` (either may be nullptr: the head
// or the tail of the table).
void LinkAreaBetween(AreaTable& table, AreaNode& node, AreaNode* prev, AreaNode* next) {
  node.prev = prev;
  node.next = next;
  (prev ? prev->next : table.head) = &node;
  (next ? next->prev : table.tail) = &node;
  ++table.count;
}

}  // namespace

AreaTable areaTable;

std::string_view AreaName(const AreaNode& node) { return {node.nameCharacters.data(), node.nameLength}; }

// Destroys the nodes, so pointers to them must not be used afterwards.
void ClearAreaTable(AreaTable& table) { table = AreaTable{}; }

void ReserveAreas(AreaTable& table, size_t capacity) {
  if (capacity <= table.storage.capacity()) return;
  std::vector<AreaNode> grown;
  grown.reserve(capacity);
  grown.assign(table.storage.begin(), table.storage.end());
  const AreaNode* oldFirst = table.storage.data();
  auto carried = [&](AreaNode* link) { return link ? &grown[static_cast<size_t>(link - oldFirst)] : nullptr; };
  for (AreaNode& node : grown) {
    node.prev = carried(node.prev);
    node.next = carried(node.next);
  }
  table.head = carried(table.head);
  table.tail = carried(table.tail);
  table.storage = std::move(grown);
}

AreaNode& AppendArea(AreaTable& table, std::string_view name) {
  if (table.storage.size() == table.storage.capacity())
    ReserveAreas(table, std::max(kFirstCapacity, 2 * table.storage.capacity()));
  AreaNode& node = table.storage.emplace_back();
  node.nameLength = static_cast<uint8_t>(std::min(name.size(), node.nameCharacters.size()));
  std::copy_n(name.data(), node.nameLength, node.nameCharacters.data());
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
  LinkAreaBetween(table, node, target.prev, &target);
}

void LinkAreaAfter(AreaTable& table, AreaNode& node, AreaNode& target) {
  LinkAreaBetween(table, node, &target, target.next);
}

// For the order 3, 1 (deleted), 2 the result holds 1 at index 3, 0 at index 1 and 2 at index 2.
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

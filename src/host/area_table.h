#pragma once
// The area table: one entry per FILEAREA.DAT record, in the new order of the
// areas. The editor reorders it and sets its flags; every step after the
// editor derives the new numbers from it with NewAreaNumbers and nothing else.
//
// Invariants:
//  (1) Right after reading, the order is the file order, oldNumber runs
//      1, 2, 3 ... along it and every flag is false.
//  (2) The new number of an entry that is not deleted is 1 plus the number of
//      entries before it that are not deleted (cleared entries count).
//      Deleted entries have no new number.
//  (3) deleted and cleared are never both true.
//  (4) Entries are never removed or freed while the program runs; deletion is
//      only the flag.
//
// The entries are one array, each holding its name: a table of 65,535 areas
// is one allocation, not one per area.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/host_records.h"

namespace host {

struct AreaNode {
  // The name as read, at most 30 characters in code page 437 (AreaName).
  std::array<char, kFileAreaNameMaxLength> nameCharacters{};
  uint8_t nameLength = 0;
  uint16_t oldNumber = 0;
  AreaNode* prev = nullptr;
  AreaNode* next = nullptr;
  bool tagged = false;
  bool deleted = false;
  bool cleared = false;
};

struct AreaTable {
  std::vector<AreaNode> storage;  // the entries in file order, whatever their list order
  AreaNode* head = nullptr;
  AreaNode* tail = nullptr;
  int count = 0;
};

extern AreaTable areaTable;

std::string_view AreaName(const AreaNode& node);

void ClearAreaTable(AreaTable& table);
// Room for `capacity` entries in one allocation. Growing moves the entries
// (their links are carried over), so only the building of a table grows it:
// once it is built, nothing is appended and an entry's address never changes.
void ReserveAreas(AreaTable& table, size_t capacity);
// Appends an entry named `name` (cut to 30 characters) with oldNumber = the
// count after appending; grows the table when it is full.
AreaNode& AppendArea(AreaTable& table, std::string_view name);
AreaNode* AreaAt(const AreaTable& table, int position);    // 1-based; nullptr past the end
void UnlinkArea(AreaTable& table, AreaNode& node);
void LinkAreaBefore(AreaTable& table, AreaNode& node, AreaNode& target);
void LinkAreaAfter(AreaTable& table, AreaNode& node, AreaNode& target);

// What processing does to the areas of a table: areas deleted, areas
// cleared, and areas renumbered (neither deleted nor cleared, with a new
// number other than the old one: they keep their files under a new number).
struct AreaChanges {
  int deleted = 0;
  int cleared = 0;
  int renumbered = 0;
};
AreaChanges CountAreaChanges(const AreaTable& table);
// One of the renumbered areas; `newNumbers` is NewAreaNumbers(table).
bool Renumbered(const AreaNode& node, const std::vector<int>& newNumbers);

// The new number of every entry by rule (2), indexed by oldNumber: 0 for a
// deleted entry; index 0 is unused. This is the only place the rule is applied.
std::vector<int> NewAreaNumbers(const AreaTable& table);

}  // namespace host

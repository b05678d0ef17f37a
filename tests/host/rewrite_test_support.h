#pragma once
// Shared by the tests of the processing steps: arranging the area table as
// the editor would leave it, and the remapping cases every access set must
// pass through the same way.
#include <sstream>
#include <string>
#include <vector>

#include "host/area_table.h"

namespace host_test {

// Fills `table` with `count` areas named "Area 1" ... and arranges them by
// `plan`: old numbers in their new order, each optionally marked D (deleted)
// or C (cleared), e.g. "1 2D 5 3C 4". Areas the plan leaves out follow in
// their old order, unmarked.
inline void ArrangeAreas(host::AreaTable& table, int count, const std::string& plan) {
  host::ClearAreaTable(table);
  for (int number = 1; number <= count; ++number) host::AppendArea(table, "Area " + std::to_string(number));
  std::vector<host::AreaNode*> order;
  std::vector<bool> placed(static_cast<size_t>(count) + 1, false);
  std::istringstream words(plan);
  for (std::string word; words >> word;) {
    host::AreaNode& node = table.storage[static_cast<size_t>(std::stoi(word) - 1)];
    node.deleted = word.back() == 'D';
    node.cleared = word.back() == 'C';
    placed[node.oldNumber] = true;
    order.push_back(&node);
  }
  for (host::AreaNode& node : table.storage)
    if (!placed[node.oldNumber]) order.push_back(&node);
  table.head = order.empty() ? nullptr : order.front();
  table.tail = order.empty() ? nullptr : order.back();
  for (size_t i = 0; i < order.size(); ++i) {
    order[i]->prev = i > 0 ? order[i - 1] : nullptr;
    order[i]->next = i + 1 < order.size() ? order[i + 1] : nullptr;
  }
}

struct RemapCase {
  const char* what;
  int areaCount;
  const char* plan;
  std::vector<int> before;  // areas in the set as the host has it
  std::vector<int> after;   // areas in the set after processing
};

inline const std::vector<RemapCase>& RemapCases() {
  static const std::vector<RemapCase> cases = {
      {"nothing changed", 5, "", {1, 3, 5}, {1, 3, 5}},
      {"a deleted area's bit goes and later bits move down", 5, "1 2 3D 4 5", {2, 3, 5}, {2, 4}},
      {"a cleared area's bit goes though its number stays", 5, "1 2 3C 4 5", {2, 3, 5}, {2, 5}},
      {"a moved area takes its bit along", 7, "1 2 7 3 4 5 6", {4, 7}, {3, 5}},
      {"two swapped areas swap their bits", 4, "3 2 1 4", {1, 4}, {3, 4}},
      {"deleted, cleared and moved together", 6, "6 1D 2 3C 4 5", {1, 2, 3, 6}, {1, 2}},
      {"bit 0 and bits no area has are dropped", 3, "", {0, 1, 4, 9, 1007}, {1}},
      {"everything deleted", 2, "1D 2D", {1, 2}, {}},
      // Area 1008 has no bit, so it has no access to carry to its new number
      // 1; area 1007 becomes 1008, which no set can hold.
      {"numbers above 1007 have no bit", 1010, "1008 1", {1, 1006, 1007}, {2, 1007}},
  };
  return cases;
}

}  // namespace host_test

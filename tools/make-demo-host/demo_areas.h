#pragma once
// What the demo host holds: its file areas, conferences and security levels,
// with the groups of areas each conference and level may reach.
#include <cstdint>
#include <string_view>
#include <vector>

namespace demo {

// Groups of areas; an area belongs to one group.
enum AreaGroup : uint32_t {
  kGeneral = 1u << 0,
  kProgramming = 1u << 1,
  kGames = 1u << 2,
  kGraphics = 1u << 3,
  kRadio = 1u << 4,
  kInternational = 1u << 5,
  kSysop = 1u << 6,
  kUploads = 1u << 7,  // where callers may send files
};
constexpr uint32_t kAllGroups = 0xFF;
constexpr uint32_t kAllButSysop = kAllGroups & ~uint32_t{kSysop};

struct DemoArea {
  std::string_view name;  // code page 437, at most 30 characters
  uint32_t group;
};

struct DemoConference {
  std::string_view name;  // at most 52 characters
  uint32_t groups;
};

struct DemoLevel {
  std::string_view title;  // at most 156 characters
  uint32_t downloadGroups;
  uint32_t uploadGroups;
};

const std::vector<DemoArea>& DemoAreas();
const std::vector<DemoConference>& DemoConferences();
const std::vector<DemoLevel>& DemoLevels();

}  // namespace demo

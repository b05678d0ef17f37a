#pragma once
// The station Dovetal is in the host's network when the file database is
// shared: station 1, unless DOVETAL_STATION names another (1..250). Its slot
// in the database's dialog area must be one no running node uses.
#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

constexpr const char* kStationVariable = "DOVETAL_STATION";

// The number a setting names, or nothing when it is not a whole number from
// 1 to 250 (empty or unset gives 1).
std::optional<uint16_t> StationNumberFrom(std::string_view setting);

// DOVETAL_STATION's station number; a setting that names none is a fatal
// report saying so.
uint16_t StationNumberSetting();

}  // namespace app

#include "app/station_number.h"

#include <string>

#include "isam/engine.h"
#include "platform/environment.h"
#include "platform/error_report.h"

namespace app {

namespace {
constexpr uint16_t kDefaultStation = 1;
constexpr size_t kShownSettingLength = 20;
}  // namespace

std::optional<uint16_t> StationNumberFrom(std::string_view setting) {
  if (setting.empty()) return kDefaultStation;
  unsigned number = 0;
  for (char c : setting) {
    // Testing the number before it grows keeps a long row of digits from overflowing. "2500"
    // passes here, since 250 is not above the limit, and is refused after the loop; a fifth digit
    // is refused here. Leading zeros are accepted, so "007" is station 7.
    if (c < '0' || c > '9' || number > isam::kMaxStations) return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number < 1 || number > isam::kMaxStations) return std::nullopt;
  return static_cast<uint16_t>(number);
}

uint16_t StationNumberSetting() {
  const std::string setting = platform::GetEnvironment(kStationVariable);
  if (std::optional<uint16_t> number = StationNumberFrom(setting)) return *number;
  std::string shown = setting.substr(0, kShownSettingLength);
  if (shown.size() < setting.size()) shown += "...";
  platform::ReportError(std::string(kStationVariable) + " must name a station from 1 to " +
                            std::to_string(isam::kMaxStations) + ", not \"" + shown + "\"",
                        true, "Choose a station number that no running node of the host uses.");
  return kDefaultStation;  // not reached: the report is fatal
}

}  // namespace app
